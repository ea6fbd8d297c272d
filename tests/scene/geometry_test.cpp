/*
 * Tests the plan geometry behind the drawing. Paths of lines and arcs keep a bounding box, can be
 * thinned to a tolerance, and can be inset by the tool radius into a part outline, which is empty
 * when no closed outline remains. Pictures are checked by sampling colours at points, and the view
 * transform by mapping millimetres to pixels through fitting, zoom and pan.
 */
#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/colour.h"
#include "scene/part_outline.h"
#include "scene/picture.h"
#include "scene/view_transform.h"
#include "testing/picture_sampler.h"

namespace {

using scene::Vec;

constexpr double kPi = std::numbers::pi;

void ExpectNear(Vec a, Vec b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// The reference outline with corner arcs of radius 13, clockwise from (0, 13).
scene::Path RoundedOutline() {
    scene::Path path;
    // Each corner is a quarter turn of radius 13 from angle `from`; about (13, 53) from π it runs
    // from (0, 53) to (13, 66), where the next line starts.
    const auto arc = [&path](Vec centre, double from) {
        scene::AddArc(path, {centre, 13, from, -kPi / 2});
    };
    scene::AddLine(path, {0, 13}, {0, 53});
    arc({13, 53}, kPi);
    scene::AddLine(path, {13, 66}, {93, 66});
    arc({93, 53}, kPi / 2);
    scene::AddLine(path, {106, 53}, {106, 13});
    arc({93, 13}, 0);
    scene::AddLine(path, {93, 0}, {13, 0});
    arc({13, 13}, -kPi / 2);
    return path;
}

TEST(Geometry, ContractExample) {
    const scene::Path circle = scene::Circle({5, 5}, 5);
    EXPECT_EQ(circle.bounds, (scene::Bounds{{0, 0}, {10, 10}}));
    ExpectNear(scene::PointAt(circle.segments[0], 0.25), {5, 10});
    EXPECT_EQ(scene::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).segments.size(), 4u);
    // An arc's box holds the extremes it passes, not only its ends.
    EXPECT_EQ(RoundedOutline().bounds, (scene::Bounds{{0, 0}, {106, 66}}));
}

// A thousand 0.01 lines form one straight run 10 long, which thins at tolerance 1 to 10 joined
// lines.
TEST(Geometry, ThinnedContractExample) {
    scene::Path fine;
    for (int i = 0; i < 1000; ++i) scene::AddLine(fine, {i * 0.01, 0}, {(i + 1) * 0.01, 0});
    const scene::Path thinned = scene::Thinned(fine, 1);
    ASSERT_EQ(thinned.segments.size(), 10u);
    // Only the last line may be 1 or shorter, so it is left out of the length check.
    for (std::size_t i = 0; i + 1 < thinned.segments.size(); ++i) {
        EXPECT_GT(scene::Length(thinned.segments[i].to - thinned.segments[i].from), 1);
        if (i > 0) {
            EXPECT_EQ(thinned.segments[i].from, thinned.segments[i - 1].to);
        }
    }
    EXPECT_EQ(thinned.segments.front().from, Vec(0, 0));
    EXPECT_EQ(thinned.segments.back().to, fine.segments.back().to);
}

// What thinning keeps: a stretch's ends, arcs, a separate stretch, a dot of no length; a wiggle
// within the tolerance becomes one line.
TEST(Geometry, ThinnedKeepsEndsArcsAndStretches) {
    scene::Path path;
    scene::AddLine(path, {0, 0}, {0.2, 0.3});
    scene::AddLine(path, {0.2, 0.3}, {0.4, -0.3});
    // These three lines stray at most 0.3 from (0, 0)–(0.6, 0), within tolerance 1, so they merge.
    scene::AddLine(path, {0.4, -0.3}, {0.6, 0});                      // a wiggle: one line
    scene::AddArc(path, scene::Arc{{0.6, 5}, 5, -kPi / 2, kPi / 2});  // ends at (5.6, 5)
    scene::AddLine(path, {5.6, 5}, {5.6, 5.1});                       // after the arc
    scene::AddLine(path, {20, 20}, {20, 20});                         // a dot, apart
    // The arc breaks the run, so the short line after it stays separate, and the unconnected dot
    // stays a zero-length segment: four in all.
    const scene::Path thinned = scene::Thinned(path, 1);
    ASSERT_EQ(thinned.segments.size(), 4u);
    EXPECT_EQ(thinned.segments[0].from, Vec(0, 0));
    EXPECT_EQ(thinned.segments[0].to, Vec(0.6, 0));
    EXPECT_TRUE(thinned.segments[1].arc.has_value());
    EXPECT_EQ(thinned.segments[2].to, Vec(5.6, 5.1));
    EXPECT_EQ(thinned.segments[3].from, Vec(20, 20));
    EXPECT_EQ(thinned.segments[3].to, Vec(20, 20));
}

TEST(Picture, ContractExample) {
    // The label's top-right corner is at (44, 56), so its text lies at x ≤ 44, y ≥ 56, away from
    // every sampled point.
    const scene::Picture picture{
        scene::palette::kBackground,
        {scene::Shape{scene::Circle({50, 50}, 6), std::nullopt,
                      scene::Pen{scene::palette::kMarker, 2}}},
        {scene::Label{
            "X0 Y0", {44, 56}, scene::Anchor::TopRight, scene::palette::kText, std::nullopt}}};
    EXPECT_EQ(ColourAt(picture, {56, 50}), scene::palette::kMarker);
    // 0.5 inside the radius-6 circle the width-2 pen still inks; the centre has no fill.
    EXPECT_EQ(ColourAt(picture, {50, 44.5}), scene::palette::kMarker);
    EXPECT_EQ(ColourAt(picture, {50, 50}), scene::palette::kBackground);  // a ring, not a disc
    EXPECT_EQ(ColourAt(picture, {58, 50}), scene::palette::kBackground);
}

TEST(Picture, TextsArePlacedByEveryAnchor) {
    // A 40 × 10 text with its anchor at (100, 50): where its top-left corner goes.
    const struct {
        scene::Anchor anchor;
        Vec topLeft;
    } cases[] = {
        {scene::Anchor::TopLeft, {100, 50}},    {scene::Anchor::Top, {80, 50}},
        {scene::Anchor::TopRight, {60, 50}},    {scene::Anchor::Left, {100, 45}},
        {scene::Anchor::Centre, {80, 45}},      {scene::Anchor::Right, {60, 45}},
        {scene::Anchor::BottomLeft, {100, 40}}, {scene::Anchor::Bottom, {80, 40}},
        {scene::Anchor::BottomRight, {60, 40}},
    };
    // The top-left corner is the anchor less 0, ½ or the whole width and height, by anchor side;
    // Centre gives (100 − 20, 50 − 5) = (80, 45).
    for (const auto& c : cases) {
        const scene::Label label{"", {100, 50}, c.anchor, scene::palette::kText, std::nullopt};
        ExpectNear(scene::TextTopLeft(label, 40, 10), c.topLeft);
    }
}

TEST(PartOutline, SquareCornersStaySquare) {
    // Inset by the tool radius 3, each corner moves 3 inwards on both axes and the edges stay
    // straight.
    const auto part = scene::PartOutline(scene::Polygon({{0, 0}, {0, 66}, {106, 66}, {106, 0}}), 3);
    ASSERT_TRUE(part.has_value());
    ASSERT_EQ(part->segments.size(), 4u);
    const Vec corners[] = {{3, 3}, {3, 63}, {103, 63}, {103, 3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(part->segments[i].arc.has_value());
        ExpectNear(part->segments[i].from, corners[i]);
        ExpectNear(part->segments[i].to, corners[(i + 1) % 4]);
    }
}

TEST(PartOutline, CornerArcsLoseTheToolRadius) {
    // Corner arcs of radius 13 shrink to 10 with their sweep kept; the path starts with a line, so
    // the arcs sit at odd indices.
    const auto part = scene::PartOutline(RoundedOutline(), 3);
    ASSERT_TRUE(part.has_value());
    ASSERT_EQ(part->segments.size(), 8u);
    ExpectNear(part->bounds.min, {3, 3});
    ExpectNear(part->bounds.max, {103, 63});
    for (std::size_t i = 1; i < 8; i += 2) {
        ASSERT_TRUE(part->segments[i].arc.has_value());
        EXPECT_NEAR(part->segments[i].arc->radius, 10, 1e-9);
        EXPECT_NEAR(part->segments[i].arc->sweep, -kPi / 2, 1e-9);
    }
    // A tool wider than the corner arcs leaves square corners.
    const auto wide = scene::PartOutline(RoundedOutline(), 14);
    // At 14, past the arc radius 13, the arcs drop out and each side moves in by 14: 106 − 14 =
    // 92, 66 − 14 = 52.
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->segments.size(), 4u);
    ExpectNear(wide->bounds.min, {14, 14});
    ExpectNear(wide->bounds.max, {92, 52});
}

TEST(PartOutline, TheToolRoundsCornersThatTurnAway) {
    // The L, counter-clockwise this time: the tool swings about (30, 30).
    const auto part = scene::PartOutline(
        scene::Polygon({{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}}), 3);
    ASSERT_TRUE(part.has_value());
    int arcs = 0;
    for (const scene::Segment& segment : part->segments) {
        if (!segment.arc) continue;
        ++arcs;
        ExpectNear(segment.arc->centre, {30, 30});
        EXPECT_NEAR(segment.arc->radius, 3, 1e-9);
        EXPECT_NEAR(std::abs(segment.arc->sweep), kPi / 2, 1e-9);
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(part->segments.size(), 7u);
    EXPECT_GT(scene::SignedArea(*part), 0);
}

TEST(PartOutline, NoPartWhereNoneIsLeft) {
    const scene::Path square = scene::Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_FALSE(scene::PartOutline(square, 3).has_value());  // the tool covers it all
    scene::Path open;
    scene::AddLine(open, {0, 0}, {10, 0});
    scene::AddLine(open, {10, 0}, {10, 10});
    EXPECT_FALSE(scene::PartOutline(open, 1).has_value());
    scene::Path gap = square;
    // Segment 1 still ends at (4, 4) but segment 2 now starts at (4, 5), so the outline no longer
    // closes.
    gap.segments[2].from = {4, 5};
    EXPECT_FALSE(scene::PartOutline(gap, 1).has_value());
    EXPECT_FALSE(scene::PartOutline({}, 1).has_value());
}

TEST(PartOutline, FullCircle) {
    // One full-circle segment insets to one arc of radius 20 − 3 = 17.
    const auto part = scene::PartOutline(scene::Circle({20, 0}, 20), 3);
    ASSERT_TRUE(part.has_value());
    ASSERT_EQ(part->segments.size(), 1u);
    EXPECT_NEAR(part->segments[0].arc->radius, 17, 1e-9);
}

TEST(ViewTransform, FitsZoomsAndPans) {
    const scene::Bounds bounds{{-3, -3}, {109, 69}};
    // The bounds are 112 × 72; the 448-pixel-wide drawing is centred in 656, so x = 0 lands at
    // (656 − 448) / 2 + 3 · 4 = 116.
    const scene::ViewTransform fitted = scene::FitTransform(bounds, {656, 400});
    EXPECT_EQ(fitted.scale, 4);
    EXPECT_EQ(fitted.ToPixels({0, 0}), Vec(116, 322));
    ExpectNear(fitted.ToMillimetres(fitted.ToPixels({12.5, -7})), {12.5, -7});

    const Vec cursor{200, 150};
    const Vec under = fitted.ToMillimetres(cursor);
    // Zooming by 2 about the cursor scales by 1.5625 (1.25²) and keeps the point under the cursor
    // in place.
    const scene::ViewState zoomed = scene::ZoomAbout({}, cursor, 2);
    const scene::ViewTransform view = scene::Apply(fitted, zoomed);
    EXPECT_NEAR(view.scale, 4 * 1.5625, 1e-12);
    ExpectNear(view.ToPixels(under), cursor);
    const scene::ViewTransform panned = scene::Apply(fitted, scene::PannedBy(zoomed, {30, -20}));
    ExpectNear(panned.ToPixels(under), cursor + Vec{30, -20});
    // The zoom has limits both ways.
    EXPECT_EQ(scene::ZoomAbout({}, cursor, 1000).zoom, 1000);
    EXPECT_EQ(scene::ZoomAbout({}, cursor, -1000).zoom, 0.01);
    // A drawing of no height fits by its width.
    EXPECT_EQ(scene::FitTransform({{0, 0}, {112, 0}}, {656, 400}).scale, 4);
}

// The step is the smallest 1, 2, 5 step reaching 60 pixels: at 4 px/mm, 10 mm is only 40 pixels,
// so 20 mm (80 pixels) is chosen.
TEST(ViewTransform, ScaleStepsAreOneTwoFive) {
    const struct {
        double pixelsPerMillimetre;
        double step;
    } cases[] = {{4, 20},  {6, 10},    {60, 1},    {61, 1},
                 {100, 1}, {200, 0.5}, {0.5, 200}, {0.06, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(scene::ScaleStep(c.pixelsPerMillimetre, 60), c.step) << c.pixelsPerMillimetre;
    }
}

TEST(Colour, DepthScaleAndBlending) {
    // The deepest end of the range is red and the shallowest blue; a range of one depth takes the
    // deepest colour.
    const scene::DepthRange range{-0.5, -1};
    EXPECT_EQ(scene::DepthColour(-1, range), (scene::Colour{204, 31, 31, 255}));
    EXPECT_EQ(scene::DepthColour(-0.5, range), (scene::Colour{31, 117, 204, 255}));
    EXPECT_EQ(scene::DepthColour(-3, {-3, -3}), scene::DepthColour(-1, range));  // one depth: red
    // Alpha 128 over white: red and green become 255 · 127/255 = 127, blue stays 255, and the
    // result is opaque.
    EXPECT_EQ(scene::Over({0, 0, 255, 128}, {255, 255, 255, 255}),
              (scene::Colour{127, 127, 255, 255}));
}

}  // namespace
