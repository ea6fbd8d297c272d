#include "scene/top_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/side_view.h"
#include "testing/picture_sampler.h"
#include "testing/scene_probes.h"

namespace {

using scene::Vec;

scene::ToolpathScene SceneOf(const char* program, double toolDiameter) {
    return scene::BuildToolpathScene(gcode::ReadToolpath(program).moves,
                                     toolDiameter > 0 ? std::optional(toolDiameter) : std::nullopt);
}

bool HasLabel(const scene::Picture& picture, const std::string& text) {
    return std::any_of(picture.labels.begin(), picture.labels.end(),
                       [&](const scene::Label& label) { return label.text == text; });
}

void ExpectNear(Vec a, Vec b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(ToolpathScene, SquareReferenceProgram) {
    const scene::ToolpathScene built = SceneOf(kSquareReferenceProgram, 6);
    ASSERT_EQ(built.cuts.size(), 1u);  // two passes, one outline
    EXPECT_EQ(built.cuts[0].depth, -1);
    const Vec corners[] = {{0, 0}, {0, 66}, {106, 66}, {106, 0}, {0, 0}};
    ASSERT_EQ(built.cuts[0].path.segments.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(built.cuts[0].path.segments[i].from, corners[i]);
        EXPECT_EQ(built.cuts[0].path.segments[i].to, corners[i + 1]);
    }
    EXPECT_EQ(built.depths->shallowest, -0.5);
    EXPECT_EQ(built.depths->deepest, -1);
    ASSERT_TRUE(built.part.has_value());
    EXPECT_EQ(built.part->bounds, (scene::Bounds{{3, 3}, {103, 63}}));
    EXPECT_EQ(built.toolCentre, (scene::Bounds{{0, 0}, {106, 66}}));
    EXPECT_EQ(built.bounds, (scene::Bounds{{-3, -3}, {109, 69}}));
    EXPECT_EQ(built.start, Vec(0, 0));
    ExpectNear(built.arrow->at, {0, 33});
    ExpectNear(built.arrow->direction, {0, 1});
    const std::vector<Vec> profile = {{0, 0},    {0, 5},    {0, -0.5}, {344, -0.5},
                                      {344, -1}, {688, -1}, {688, 5},  {688, 15}};
    EXPECT_EQ(built.profile, profile);
}

TEST(ToolpathScene, TheDeepestProgramIsOnePath) {
    const auto outcome = gcode::GenerateContourProgram({"100", "60", "5000", "0.5", "6", "10"});
    const scene::ToolpathScene built =
        SceneOf(std::get<gcode::ContourProgram>(outcome).text.c_str(), 6);
    ASSERT_EQ(built.cuts.size(), 1u);  // 10,000 passes
    EXPECT_EQ(built.cuts[0].depth, -5000);
    EXPECT_EQ(built.part->bounds, (scene::Bounds{{3, 3}, {103, 63}}));
}

// A surfacing program's moves each change Z: they are gathered by depth, every move drawn once
// and exactly, rather than a layer per move; an identical flat pass still costs nothing.
TEST(ToolpathScene, SlopedMovesShareALayerByDepth) {
    const scene::ToolpathScene built = SceneOf(
        "G1 X1 Z-1 F100\nG1 X2 Z-1.004\nG1 X3 Z-2\nG1 X4 Z-1\nG1 X5\nG1 X4 Y1 Z-0.999\n"
        "G1 X4 Y0 Z-1\nG1 X5\nM30",
        0);
    struct Layer {
        double depth;
        std::vector<Vec> ends;
    };
    const Layer expected[] = {{-1, {{5, 0}}},  // the flat X4 -> X5, twice
                              {-1.004, {{1, 0}, {2, 0}, {4, 1}, {4, 0}}},  // about 1 mm deep
                              {-2, {{3, 0}, {4, 0}}}};
    ASSERT_EQ(built.cuts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(built.cuts[i].depth, expected[i].depth);
        ASSERT_EQ(built.cuts[i].path.segments.size(), expected[i].ends.size());
        for (std::size_t j = 0; j < expected[i].ends.size(); ++j) {
            EXPECT_EQ(built.cuts[i].path.segments[j].to, expected[i].ends[j]);
        }
    }
    EXPECT_EQ(built.depths->deepest, -2);
}

TEST(ToolpathScene, NothingToDraw) {
    const scene::ToolpathScene empty = scene::BuildToolpathScene({}, 6.0);
    EXPECT_FALSE(empty.bounds.has_value());
    EXPECT_TRUE(empty.cuts.empty());
    EXPECT_TRUE(scene::TopViewPicture(empty, {300, 200}, {}, std::nullopt).shapes.empty());
    // A path that never closes leaves no part to show, but its band: a ramp and a flat cut.
    const scene::ToolpathScene open = SceneOf("G1 X10 Y0 Z-1 F100\nG1 X20\nM30", 6);
    EXPECT_FALSE(open.part.has_value());
    EXPECT_EQ(open.cuts.size(), 2u);
    EXPECT_EQ(open.bounds, (scene::Bounds{{-3, -3}, {23, 3}}));
}

// A whole circle written with -0 is drawn whole; a spiral is drawn along the spiral, not as a
// circle of its start radius, and its arrow sits on it.
TEST(ToolpathScene, FullCirclesAndSpiralsFollowTheirPath) {
    const scene::ToolpathScene circle = SceneOf("F100\nG3 X0 Y-0 I10 J0\nM2", 0);
    ASSERT_EQ(circle.cuts.size(), 1u);
    EXPECT_EQ(circle.cuts[0].path.bounds, (scene::Bounds{{0, -10}, {20, 10}}));
    EXPECT_NEAR(circle.profile.back().x, 20 * std::numbers::pi, 1e-9);

    const scene::ToolpathScene spiral = SceneOf("F100\nG3 X1.02 Y0 I0.5 J0\nM2", 0);
    ASSERT_EQ(spiral.cuts.size(), 1u);
    const scene::Path& path = spiral.cuts[0].path;
    for (const scene::Segment& segment : path.segments) {
        ASSERT_FALSE(segment.arc.has_value());
        const double radius = std::hypot(segment.to.x - 0.5, segment.to.y);
        double angle = std::atan2(segment.to.y, segment.to.x - 0.5);
        if (angle > 0) angle -= 2 * std::numbers::pi;  // from -π at the start up to 0
        const double turned = angle + std::numbers::pi;
        EXPECT_NEAR(radius, 0.5 + 0.02 * turned / std::numbers::pi, 1e-9);
    }
    EXPECT_EQ(path.segments.back().to, Vec(1.02, 0));
    EXPECT_NEAR(spiral.toolCentre->min.y, -0.51004, 1e-5);
    ExpectNear(spiral.arrow->at, {0.5, -0.51});
    EXPECT_NEAR(spiral.arrow->direction.x, 1, 1e-3);
}

// Every probe of the shared table, on the picture the scene gives: the colour a painter must
// show there.
TEST(TopViewPicture, ShowsWhatTheProbesExpect) {
    for (const ScenePoint& probe : SceneProbes()) {
        SCOPED_TRACE(probe.what);
        const scene::ToolpathScene built = SceneOf(probe.program, probe.toolDiameter);
        const scene::Size size{656, 400};
        const scene::ViewTransform view = scene::FitTransform(*built.bounds, size);
        const scene::Picture picture = scene::TopViewPicture(built, size, view, std::nullopt);
        const scene::Colour expected = ExpectedColour(probe.shows, *built.depths);
        const scene::Colour shown = ColourAt(picture, view.ToPixels(probe.at));
        EXPECT_EQ(shown, expected)
            << int(shown.red) << " " << int(shown.green) << " " << int(shown.blue);
    }
}

TEST(TopViewPicture, ContractExample) {
    const scene::ToolpathScene built = SceneOf(kSquareReferenceProgram, 6);
    const scene::ViewTransform view = scene::FitTransform(*built.bounds, {656, 400});
    EXPECT_EQ(view.scale, 4);
    EXPECT_EQ(view.ToPixels({0, 0}), Vec(116, 322));
    const scene::Picture picture = scene::TopViewPicture(built, {656, 400}, view, std::nullopt);
    for (const char* text : {"零件 100 mm", "零件 60 mm", "刀心 106 mm", "刀心 66 mm", "20 mm"}) {
        EXPECT_TRUE(HasLabel(picture, text)) << text;
    }
    const auto part =
        std::find_if(picture.shapes.begin(), picture.shapes.end(),
                     [](const scene::Shape& shape) { return shape.fill.has_value(); });
    ASSERT_NE(part, picture.shapes.end());
    EXPECT_EQ(part->fill, scene::palette::kPartFill);
    EXPECT_EQ(part->path.bounds, (scene::Bounds{{128, 70}, {528, 310}}));
    // The band: the cut path as wide as the tool, 6 mm at 4 pixels per mm.
    EXPECT_TRUE(
        std::any_of(picture.shapes.begin(), picture.shapes.end(), [](const scene::Shape& shape) {
            return shape.pen && shape.pen->colour == scene::palette::kToolBand &&
                   shape.pen->width == 24;
        }));
}

// The dimensions measure the part the path leaves, whatever its corners, and the scale bar's
// step follows the zoom.
TEST(TopViewPicture, DimensionsAndScale) {
    struct Case {
        const char* program;
        double zoom;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {kArcReferenceProgram,
         1,
         {"零件 100 mm", "零件 60 mm", "刀心 106 mm", "刀心 66 mm", "20 mm"}},
        {kCircleProgram, 1, {"零件 34 mm", "刀心 40 mm", "10 mm"}},
        {kSquareReferenceProgram, 10, {"2 mm"}},
        {kSquareReferenceProgram, 0.1, {"200 mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const scene::ToolpathScene built = SceneOf(c.program, 6);
        const scene::Size size{656, 400};
        const scene::ViewTransform view =
            scene::Apply(scene::FitTransform(*built.bounds, size), {c.zoom, {}});
        const scene::Picture picture = scene::TopViewPicture(built, size, view, std::nullopt);
        for (const std::string& text : c.labels) EXPECT_TRUE(HasLabel(picture, text)) << text;
    }
}

// A thousand times in, about the middle of a corner arc: the picture still shows the path and
// the band there, and hands the painter no arc longer than a few views and nothing far away.
TEST(TopViewPicture, ZoomedFarInPaintsOnlyWhatShows) {
    const scene::ToolpathScene built = SceneOf(kArcReferenceProgram, 6);
    const scene::Size size{656, 400};
    const scene::ViewTransform fitted = scene::FitTransform(*built.bounds, size);
    const double d = 13 / std::sqrt(2.0);
    const Vec middle{13 - d, 53 + d};
    const scene::ViewTransform view = scene::Apply(
        fitted, scene::ZoomAbout({}, fitted.ToPixels(middle), std::log(1000) / std::log(1.25)));
    const scene::Picture picture = scene::TopViewPicture(built, size, view, std::nullopt);
    EXPECT_EQ(ColourAt(picture, view.ToPixels(middle)), scene::DepthColour(-1, *built.depths));
    const Vec inwards = middle + Vec{0.03, -0.03};  // 0.04 mm inside the path
    EXPECT_EQ(ColourAt(picture, view.ToPixels(inwards)),
              scene::Over(scene::palette::kToolBand, scene::palette::kBackground));
    // No arc longer than a few times the view and the widest pen across.
    const double longest = 4 * (656 + 6 * view.scale + 2);
    for (const scene::Shape& shape : picture.shapes) {
        for (const scene::Segment& segment : shape.path.segments) {
            if (!segment.arc) continue;
            EXPECT_LE(std::abs(segment.arc->sweep) * segment.arc->radius, longest);
        }
    }
    // The part, a fill, stays closed: its far sides become straight.
    const auto part =
        std::find_if(picture.shapes.begin(), picture.shapes.end(),
                     [](const scene::Shape& shape) { return shape.fill.has_value(); });
    ASSERT_NE(part, picture.shapes.end());
    EXPECT_EQ(part->path.segments.front().from, part->path.segments.back().to);
}

TEST(TopViewPicture, CursorReadsInMillimetres) {
    const scene::ToolpathScene built = SceneOf(kSquareReferenceProgram, 6);
    const scene::ViewTransform view = scene::FitTransform(*built.bounds, {656, 400});
    EXPECT_TRUE(
        HasLabel(scene::TopViewPicture(built, {656, 400}, view, Vec{126, 302}), "X 2.5  Y 5 mm"));
    EXPECT_EQ(scene::CursorText({-0.0001, 1234.5678}), "X 0  Y 1234.568 mm");
}

TEST(SideViewPicture, ContractExample) {
    const scene::ToolpathScene built = SceneOf(kSquareReferenceProgram, 6);
    const scene::Picture picture = scene::SideViewPicture(built, {600, 100});
    EXPECT_TRUE(HasLabel(picture, "Z0"));
    EXPECT_TRUE(HasLabel(picture, "Z-1"));
    const scene::Shape& profile = picture.shapes.back();
    EXPECT_EQ(profile.path.bounds.min.x, 64);
    EXPECT_EQ(profile.path.bounds.max.x, 592);
    // Retracts above the quarter run off the top edge, a little beyond it.
    EXPECT_NEAR(profile.path.bounds.max.y, 80, 1e-9);
    EXPECT_LT(profile.path.bounds.min.y, 8);
}

// Where the time goes: a band under the profile, each column coloured by the pace of the time
// spent over it, green where the feed is held and red where short moves that stop hold it back.
TEST(SideViewPicture, PaceBandShowsTheSlowStretches) {
    const scene::ToolpathScene line = SceneOf("G21 G61.1 G1 X100 F3000\nM2", 0);
    ASSERT_EQ(line.pace.size(), 1u);
    EXPECT_DOUBLE_EQ(line.pace[0].from, 0);
    EXPECT_DOUBLE_EQ(line.pace[0].to, 100);
    EXPECT_NEAR(line.pace[0].programmed, 2, 1e-9);
    EXPECT_NEAR(line.pace[0].seconds, 2.1, 1e-9);

    // 50 mm held at the feed, then 50 mm of 0.5 mm moves that stop at each end.
    std::string program = "G21 G61.1 G1 X50 F3000\n";
    for (int i = 1; i <= 100; ++i) program += "X" + std::to_string(50 + i * 0.5) + "\n";
    program += "G1 Z-1\nM2";
    const scene::ToolpathScene built = SceneOf(program.c_str(), 0);
    const scene::Picture picture = scene::SideViewPicture(built, {600, 100});
    std::vector<const scene::Shape*> band;
    for (const scene::Shape& shape : picture.shapes) {
        if (shape.fill && shape.path.bounds.min.y >= 84 - 1e-9) band.push_back(&shape);
    }
    ASSERT_GE(band.size(), 2u);
    EXPECT_EQ(band.front()->path.bounds.min.x, 64);
    EXPECT_EQ(*band.front()->fill, scene::PaceColour(1));
    EXPECT_EQ(*band.back()->fill, scene::PaceColour(0));
    EXPECT_EQ(band.back()->path.bounds.max.x, 592);
    EXPECT_NEAR(band.back()->path.bounds.min.x, 64 + 528 / 2.0, 2) << "the slow half";
    EXPECT_EQ(picture.shapes.back().pen->colour, scene::palette::kProfile) << "drawn last";
}

// The side view of the deepest program draws at most four points per pixel column.
TEST(SideViewPicture, ALongProfileCostsAFewPointsPerColumn) {
    const auto outcome = gcode::GenerateContourProgram({"100", "60", "5000", "0.5", "6", "10"});
    const scene::ToolpathScene built =
        SceneOf(std::get<gcode::ContourProgram>(outcome).text.c_str(), 6);
    EXPECT_GT(built.profile.size(), 20000u);
    const scene::Picture picture = scene::SideViewPicture(built, {600, 100});
    EXPECT_LE(picture.shapes.back().path.segments.size(), 4u * 600);
}

// The legend's keys never overlap one another, and the last ends inside the view, from the
// preview's narrowest (400 pixels across, as at 144 dots per inch on a 1280-pixel screen, in
// the pictures' own pixels) to its widest.
TEST(LegendPicture, KeysApartAndInsideAtEveryWidth) {
    EXPECT_EQ(scene::RoughTextWidth("原点 X0 Y0"), 70);
    const scene::ToolpathScene built = SceneOf(kSquareReferenceProgram, 6);
    for (const double width : {400.0, 443.0, 535.0, 784.0, 1400.0}) {
        SCOPED_TRACE(width);
        const scene::Picture picture = scene::LegendPicture(built, {width, 44});
        std::vector<scene::Label> keys;
        for (const scene::Label& label : picture.labels) {
            if (label.at.y > 22) keys.push_back(label);  // the second row
        }
        ASSERT_EQ(keys.size(), 5u);
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            EXPECT_LT(keys[i].at.x + scene::RoughTextWidth(keys[i].text), keys[i + 1].at.x - 30);
        }
        EXPECT_LE(keys.back().at.x + scene::RoughTextWidth(keys.back().text), width);
    }
}

}  // namespace
