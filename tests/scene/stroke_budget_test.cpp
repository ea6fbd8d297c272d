#include "scene/stroke_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/picture_sampler.h"

namespace {

using scene::Vec;

// A raster of `rows` rows 0.7 pixels apart across 200 pixels, in moves of 1.4 pixels, each
// move a stretch of its own (as a surfacing program's moves are, spread over depth layers).
scene::Path Raster(int rows) {
    scene::Path path;
    for (int row = 0; row < rows; ++row) {
        for (int step = 0; step < 143; ++step) {
            const double y = 10 + row * 0.7;
            scene::AddLine(path, {10 + step * 1.4, y}, {10 + (step + 1) * 1.4, y});
        }
    }
    return path;
}

scene::Shape Stroke(scene::Path path, scene::Colour colour, double width = 2) {
    return {std::move(path), std::nullopt, scene::Pen{colour, width}};
}

constexpr scene::Colour kShallow{31, 118, 204};
constexpr scene::Colour kDeep{204, 31, 31};

TEST(StrokeBudget, ContractExample) {
    EXPECT_EQ(scene::StrokeBudget({1280, 800}), 32000u);
}

// What is within the budget is drawn as it is, fills never count and never change.
TEST(StrokeBudget, WithinTheBudgetNothingChanges) {
    std::vector<scene::Shape> shapes = {
        {scene::Polygon({{0, 0}, {300, 0}, {300, 300}}), scene::palette::kPartFill, std::nullopt},
        Stroke(Raster(10), kDeep)};
    const std::vector<scene::Shape> before = shapes;
    EXPECT_EQ(scene::StrokedSegments(shapes), 1430u);
    scene::KeepWithinBudget(shapes, 1430);
    ASSERT_EQ(shapes.size(), 2u);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].path.segments.size(), before[i].path.segments.size());
        for (std::size_t j = 0; j < shapes[i].path.segments.size(); ++j) {
            EXPECT_EQ(shapes[i].path.segments[j].from, before[i].path.segments[j].from);
            EXPECT_EQ(shapes[i].path.segments[j].to, before[i].path.segments[j].to);
        }
        EXPECT_EQ(shapes[i].pen.has_value(), before[i].pen.has_value());
    }
}

// 200 rows of a raster, 28,600 segments, in a budget of 2,000: the area it fills stays
// filled in its colour a cell in from its edges, nothing is drawn beyond a cell of it, and a deeper
// raster painted over a shallower one of the same pen leaves the shallower nothing it would show.
TEST(StrokeBudget, ACrowdedAreaIsDrawnOnAGridAndStaysFilled) {
    const scene::Picture blank{scene::palette::kBackground, {}, {}};
    for (const int layers : {1, 2}) {
        SCOPED_TRACE(layers);
        scene::Picture picture = blank;
        if (layers == 2) picture.shapes.push_back(Stroke(Raster(200), kShallow));
        picture.shapes.push_back(Stroke(Raster(200), kDeep));
        scene::KeepWithinBudget(picture.shapes, 2000);
        EXPECT_LE(scene::StrokedSegments(picture.shapes), 2000u);
        if (layers == 2) {
            EXPECT_EQ(picture.shapes[0].path.segments.size(), 0u);
        }
        const double cell = picture.shapes.back().pen->width;
        EXPECT_GE(cell, 2);
        for (const Vec inside : {Vec{10 + cell, 10 + cell}, Vec{100, 80}, Vec{57.3, 33.9},
                                 Vec{210 - cell, 149 - cell}}) {
            EXPECT_EQ(ColourAt(picture, inside), kDeep) << inside.x << " " << inside.y;
        }
        for (const scene::Segment& segment : picture.shapes.back().path.segments) {
            for (const Vec end : {segment.from, segment.to}) {
                EXPECT_GE(end.x, 10 - cell);
                EXPECT_LE(end.x, 210.2 + cell);
                EXPECT_GE(end.y, 10 - cell);
                EXPECT_LE(end.y, 149.3 + cell);
            }
        }
    }
}

// A translucent shape keeps its own steps whatever is painted over it, since it shows through;
// a pen four times as wide costs as much as sixteen thin ones.
TEST(StrokeBudget, TranslucentAndWidePens) {
    const scene::Colour band = scene::palette::kToolBand;
    std::vector<scene::Shape> shapes = {Stroke(Raster(100), band, 8), Stroke(Raster(100), band, 8)};
    EXPECT_EQ(scene::StrokeCost(shapes), 2 * 14300 * 16);
    scene::KeepWithinBudget(shapes, 4000);
    EXPECT_LE(scene::StrokedSegments(shapes) * 16, 4000u);
    EXPECT_EQ(shapes[0].path.segments.size(), shapes[1].path.segments.size());
    EXPECT_GT(shapes[0].path.segments.size(), 0u);
}

}  // namespace
