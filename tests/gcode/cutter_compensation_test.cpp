// The offset path on its own, through the reader; the controller differential in
// toolpath_controller_test checks the same rules against rs274.
#include "gcode/reader/cutter_compensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gcode/reader/toolpath.h"

namespace gcode {
namespace {

void ExpectPoint(const Point& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-12);
    EXPECT_NEAR(actual.y, y, 1e-12);
}

// The worked example at the top of cutter_compensation.h, with every move joined to the next.
TEST(CutterCompensation, ContractExample) {
    const Toolpath path =
        ReadToolpath("G21 F100\nG41.1 D2\nG1 X10 Y0\nG1 Y10\nG1 X20\nG40 G1 X30\nM2\n");
    ASSERT_TRUE(path.problems.empty()) << path.problems[0].message;
    ASSERT_EQ(path.moves.size(), 5u);
    const Move& entry = path.moves[0];
    ExpectPoint(entry.start, 0, 0);
    ExpectPoint(entry.end, 9, 1);  // moved back from (10, 1) by the concave corner
    ExpectPoint(path.moves[1].end, 9, 10);
    const Move& corner = path.moves[2];
    EXPECT_EQ(corner.kind, MoveKind::ArcClockwise);
    EXPECT_EQ(corner.line, 5u);
    ExpectPoint(corner.centre, 10, 10);
    ExpectPoint(corner.end, 10, 11);
    EXPECT_NEAR(corner.sweep, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(corner.startRadius, 1);
    ExpectPoint(path.moves[3].end, 20, 11);
    ExpectPoint(path.moves[4].end, 30, 10);
    for (std::size_t i = 1; i < path.moves.size(); ++i) {
        ExpectPoint(path.moves[i].start, path.moves[i - 1].end.x, path.moves[i - 1].end.y);
    }
}

// A concave corner moves back the end of every move held back for it: the move in the plane,
// the plunge and the dwell after it; and the next move starts there.
TEST(CutterCompensation, ConcaveCornerMovesTheHeldBackMoves) {
    const Toolpath path =
        ReadToolpath("G21 F100\nG41.1 D2\nG1 X10 Y0\nG1 Z-1\nG4 P1\nG1 Y10\nG40\nM2\n");
    ASSERT_TRUE(path.problems.empty()) << path.problems[0].message;
    ASSERT_EQ(path.moves.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) ExpectPoint(path.moves[i].end, 9, 1);
    ExpectPoint(path.moves[1].start, 9, 1);
    ExpectPoint(path.moves[2].start, 9, 1);
    EXPECT_EQ(path.moves[1].end.z, -1);
    ExpectPoint(path.moves[3].start, 9, 1);
    ExpectPoint(path.moves[3].end, 9, 10);
}

// A problem on a later line leaves the moves before it as they were: the line is skipped
// whole, corner and all.
TEST(CutterCompensation, ARefusedCornerChangesNothing) {
    const Toolpath path =
        ReadToolpath("G21 F100\nG41.1 D2\nG1 X10 Y0\nG1 X10.5\nG1 X10 Y5\nG1 X10.5 Y-5\nG40\nM2\n");
    ASSERT_EQ(path.problems.size(), 1u);
    EXPECT_EQ(path.problems[0].line, 5u);
    ASSERT_GE(path.moves.size(), 2u);
    ExpectPoint(path.moves[1].end, 10.5, 1);
}

}  // namespace
}  // namespace gcode
