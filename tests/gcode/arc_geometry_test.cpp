#include "gcode/geometry/arc_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace gcode {
namespace {

constexpr double kPi = std::numbers::pi;

Move Arc(MoveKind kind, Plane plane, Point start, Point end, Point centre) {
    Move arc;
    arc.kind = kind;
    arc.plane = plane;
    arc.start = start;
    arc.end = end;
    arc.centre = centre;
    const PlanePoint from = InPlane(start, plane);
    const PlanePoint to = InPlane(end, plane);
    const PlanePoint c = InPlane(centre, plane);
    arc.startRadius = std::hypot(from.first - c.first, from.second - c.second);
    arc.endRadius = std::hypot(to.first - c.first, to.second - c.second);
    arc.sweep = ArcSweep(from, to, c, kind == MoveKind::ArcClockwise, 1);
    return arc;
}

TEST(ArcGeometry, ContractExamples) {
    const auto centre = RadiusArcCentre({10, 0}, {20, 0}, 5, true, 0.00127);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->first, 15, 1e-12);
    EXPECT_NEAR(centre->second, 0, 1e-12);
    EXPECT_EQ(ArcSweep({0, 0}, {0, -0.0}, {10, 0}, false, 1), 2 * kPi);

    const Move spiral =
        Arc(MoveKind::ArcCounterClockwise, Plane::XY, {0, 0, 0}, {1.02, 0, 0}, {0.5, 0, 0});
    EXPECT_NEAR(spiral.sweep, kPi, 1e-15);
    const Point half = PointOnArc(spiral, 0.5);
    EXPECT_NEAR(half.x, 0.5, 1e-12);
    EXPECT_NEAR(half.y, -0.51, 1e-12);
    EXPECT_NEAR(MoveLength(spiral), 1.60234, 5e-6);
    EXPECT_NEAR(ArcBounds(spiral).min.y, -0.51004, 5e-6);
}

// Where the controller's motion planner takes an arc for a whole turn, and where not.
TEST(ArcGeometry, SweepFollowsTheController) {
    struct Case {
        const char* what;
        PlanePoint to;
        bool clockwise;
        double millimetresPerUnit;
        double sweep;
    };
    // From (0, 0) about (10, 0), radius 10.
    const Case cases[] = {
        {"the end is the start", {0, 0}, false, 1, 2 * kPi},
        {"-0 against 0", {0, -0.0}, true, 1, 2 * kPi},
        {"a rounding step apart", {0, 3e-15}, false, 1, 2 * kPi},
        {"within 1e-8 mm", {0, 9e-9}, false, 1, 2 * kPi},
        {"within 1e-8 in", {0, 2e-7}, false, 25.4, 2 * kPi},
        {"on the start's ray, further out", {-0.01, 0}, false, 1, 2 * kPi},
        {"a hair behind the start", {0, -1e-6}, true, 1, 2 * kPi - 1e-7},
        {"a hair ahead of the start", {0, 1e-6}, true, 1, 1e-7},
        {"a half circle", {20, 0}, true, 1, kPi},
        {"a quarter, counter-clockwise", {10, -10}, false, 1, kPi / 2},
        {"three quarters, clockwise", {10, -10}, true, 1, 3 * kPi / 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ArcSweep({0, 0}, c.to, {10, 0}, c.clockwise, c.millimetresPerUnit), c.sweep,
                    1e-12)
            << c.what;
    }
}

TEST(ArcGeometry, RadiusArcCentres) {
    // A positive R turns the short way, a negative one the long way; a radius a little short
    // of half the chord makes a half circle, one shorter than that reaches nowhere.
    const PlanePoint from{0, 0};
    const PlanePoint to{10, 10};
    const auto expect = [](std::optional<PlanePoint> centre, PlanePoint expected) {
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->first, expected.first, 1e-12);
        EXPECT_NEAR(centre->second, expected.second, 1e-12);
    };
    expect(RadiusArcCentre(from, to, 10, true, 0), {10, 0});
    expect(RadiusArcCentre(from, to, -10, true, 0), {0, 10});
    expect(RadiusArcCentre(from, to, 10, false, 0), {0, 10});
    expect(RadiusArcCentre({0, 0}, {10, 0}, 4.999, true, 0.002), {5, 0});
    EXPECT_FALSE(RadiusArcCentre({0, 0}, {10, 0}, 4.99, true, 0.002));
}

// The length and the box against the path itself, followed in a million small steps: circles,
// spirals out and in, both ways round, helices, in each plane, and a spiral that is nearly a
// circle, where the closed form would cancel.
TEST(ArcGeometry, LengthAndBoxFollowThePath) {
    using enum MoveKind;
    const Move arcs[] = {
        Arc(ArcCounterClockwise, Plane::XY, {0, 0, 0}, {1.02, 0, 0}, {0.5, 0, 0}),
        Arc(ArcClockwise, Plane::XY, {0, 0, 0}, {1.02, 0, 0}, {0.5, 0, 0}),
        Arc(ArcClockwise, Plane::XY, {3, 1, 2}, {3, 1.03, -5}, {0, 1, 2}),
        Arc(ArcCounterClockwise, Plane::XY, {0, 0, 0}, {-0.02, 0, 0}, {1, 0, 0}),
        Arc(ArcCounterClockwise, Plane::XY, {0.0013, 0, 0}, {-0.025, 0.01, 0}, {0, 0, 0}),
        Arc(ArcClockwise, Plane::XY, {100, 0, 0}, {0, 100.0001, 1}, {0, 0, 0}),
        Arc(ArcCounterClockwise, Plane::ZX, {1, 0, 0}, {0, 0, 1.01}, {0, 0, 0}),
        Arc(ArcClockwise, Plane::YZ, {-2, 0, 3}, {1, 3, 0}, {0, 0, 0}),
    };
    constexpr int kSteps = 1'000'000;
    for (const Move& arc : arcs) {
        SCOPED_TRACE("arc from (" + std::to_string(arc.start.x) + ", " +
                     std::to_string(arc.start.y) + ", " + std::to_string(arc.start.z) + ")");
        double length = 0;
        Bounds box{arc.start, arc.start};
        Point previous = arc.start;
        for (int i = 1; i <= kSteps; ++i) {
            const Point p = PointOnArc(arc, static_cast<double>(i) / kSteps);
            length += std::hypot(p.x - previous.x, p.y - previous.y, p.z - previous.z);
            box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y),
                       std::min(box.min.z, p.z)};
            box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y),
                       std::max(box.max.z, p.z)};
            previous = p;
        }
        EXPECT_NEAR(MoveLength(arc), length, 1e-9 * length + 1e-12);
        const Bounds reach = ArcBounds(arc);
        for (const auto& [got, walked] : {std::pair{reach.min, box.min}, {reach.max, box.max}}) {
            EXPECT_NEAR(got.x, walked.x, 1e-9);
            EXPECT_NEAR(got.y, walked.y, 1e-9);
            EXPECT_NEAR(got.z, walked.z, 1e-9);
        }
        // The path ends where the move does.
        const Point end = PointOnArc(arc, 1 - 1e-12);
        EXPECT_NEAR(end.x, arc.end.x, 1e-9);
        EXPECT_NEAR(end.y, arc.end.y, 1e-9);
        EXPECT_NEAR(end.z, arc.end.z, 1e-9);
    }
}

// A straight move so long that the squares of its sides overflow still has a length.
TEST(MoveLength, StraightBeyondTheSquaresOfDoubles) {
    Move move;
    move.kind = MoveKind::Feed;
    move.end = {3e200, 4e200, 0};
    EXPECT_DOUBLE_EQ(MoveLength(move), 5e200);
}

}  // namespace
}  // namespace gcode
