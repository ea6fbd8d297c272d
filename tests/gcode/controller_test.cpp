// Generated programs read by a real controller's interpreter (LinuxCNC's rs274): it must accept
// every word, and the deepest feed it reports must be the depth of the last pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gcode/contour/contour_generator.h"
#include "testing/controller_interpreter.h"

namespace {

// The lowest Z of the straight feeds as rs274 prints it (four decimals), "none" without any.
std::string DeepestFeed(const ControllerRun& run) {
    bool found = false;
    double deepest = 0;
    for (const ControllerMove& move : run.moves) {
        if (move.kind != gcode::MoveKind::Feed) continue;
        if (!found || move.end.z < deepest) deepest = move.end.z;
        found = true;
    }
    if (!found) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", deepest);
    return text;
}

// The examples at the top of controller_interpreter.h.
TEST(Controller, SupportHeaderExamplesHold) {
    const ControllerRun inches =
        RunControllerInterpreter("G21 G1 X25.4 F100\nG20 G2 X2 Y0 R0.5\nM30");
    EXPECT_EQ(inches.exitCode, 0);
    EXPECT_EQ(inches.refusedLine, "");
    EXPECT_TRUE(inches.programEnded);
    ASSERT_EQ(inches.moves.size(), 2u);
    EXPECT_EQ(inches.moves[0].kind, gcode::MoveKind::Feed);
    EXPECT_EQ(inches.moves[0].end.x, 25.4);
    EXPECT_EQ(inches.moves[0].feedRate, 100);
    EXPECT_EQ(inches.moves[1].kind, gcode::MoveKind::ArcClockwise);
    EXPECT_DOUBLE_EQ(inches.moves[1].end.x, 50.8);
    EXPECT_DOUBLE_EQ(inches.moves[1].centre.x, 38.1);
    EXPECT_EQ(inches.moves[1].centre.y, 0);
    EXPECT_EQ(inches.moves[1].feedRate, 100);
    EXPECT_EQ(inches.moves[1].millimetresPerUnit, 25.4);

    const ControllerRun refused = RunControllerInterpreter("G1 X1 F100\nG1 X2 Q5\nM30");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.refusedLine, "G1 X2 Q5");
    EXPECT_FALSE(refused.programEnded);
    ASSERT_EQ(refused.moves.size(), 1u);
    EXPECT_EQ(refused.moves[0].end.x, 1);
}

TEST(Controller, AcceptsProgramsWithTheSmallestAndLargestDepths) {
    const struct {
        const char* depth;
        const char* step;
        const char* tool;
        const char* radius;
        const char* deepestFeed;  // "none" for a program without passes
    } cases[] = {
        {"1", "0.5", "6", "0", "-1.0000"},
        {"1", "0.5", "6", "10", "-1.0000"},
        {"1", "0.0001", "6", "0", "-1.0000"},  // depths from 0.00009999999747379 up
        {"3", "0.1", "5.9", "10", "-2.9000"},  // thirteen-digit depths, an odd tool
        {"2147483647", "214748.37", "6", "10", "-2147269001.6250"},
        {"0", "1e-45", "6", "10", "none"},  // a subnormal step without passes
        {"1", "0", "6", "0", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " / " + c.step + ", tool " + c.tool + ", radius " +
                     c.radius);
        const auto outcome =
            gcode::GenerateContourProgram({"100", "60", c.depth, c.step, c.tool, c.radius});
        const auto& program = std::get<gcode::ContourProgram>(outcome);
        const ControllerRun run = RunControllerInterpreter(program.text);
        ASSERT_EQ(run.exitCode, 0) << run.refusedLine;
        EXPECT_TRUE(run.programEnded);
        EXPECT_EQ(DeepestFeed(run), c.deepestFeed);
    }
}

// The controller refuses what the generator must never write, so the test above can fail.
TEST(Controller, RefusesAnExponentInADepthWord) {
    const std::string program = "G01 Z-9.999999747379e-005\r\nM30\r\n%";
    EXPECT_NE(RunControllerInterpreter(program).exitCode, 0);
}

}  // namespace
