// Picture and lines pointing at each other: the header's example, arcs, the grid against a
// plain scan of every move, and stepping.
#include "scene/move_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gcode/reader/toolpath.h"

namespace {

using scene::MoveIndex;
using scene::Step;
using Indices = std::vector<std::uint32_t>;

// Copies the span of move indices into a vector so EXPECT_EQ can compare and print it.
Indices Of(std::span<const std::uint32_t> moves) {
    return {moves.begin(), moves.end()};
}

TEST(MoveIndex, HeaderExample) {
    const gcode::Toolpath path = gcode::ReadToolpath("G0 X0 Y0\nG1 X10 F100\nG1 Y10\nM30");
    ASSERT_EQ(path.moves.size(), 3u);
    const MoveIndex index(path.moves);
    EXPECT_EQ(Of(index.MovesOfLine(2)), Indices{1});
    EXPECT_EQ(Of(index.MovesOfLine(4)), Indices{});
    EXPECT_EQ(Of(index.MovesOfLine(0)), Indices{});
    EXPECT_EQ(Of(index.MovesOfLine(1000)), Indices{});
    // (5, 0.2) is 0.2 from move 1 along y = 0, within reach 1; (5, 5) is 5 or more from every
    // move.
    EXPECT_EQ(index.MoveNear(path.moves, {5, 0.2}, 1), 1u);
    EXPECT_EQ(index.MoveNear(path.moves, {5, 5}, 1), std::nullopt);
    EXPECT_EQ(index.MoveNear(path.moves, {10, 5}, 1), 2u);
    EXPECT_EQ(index.MoveNear(path.moves, {10, 0}, 1), 1u) << "a shared corner: the first move";
}

TEST(MoveIndex, ALineWithManyMovesAndLinesOutOfOrder) {
    // A canned cycle makes several moves of one line.
    const gcode::Toolpath path =
        gcode::ReadToolpath("G0 Z5\nG81 X10 Y0 Z-1 R1 F100\nX20\nG80\nM30");
    const MoveIndex index(path.moves);
    const Indices cycle = Of(index.MovesOfLine(2));
    ASSERT_GT(cycle.size(), 1u);
    for (const std::uint32_t i : cycle) EXPECT_EQ(path.moves[i].line, 2u);
    for (std::size_t i = 1; i < cycle.size(); ++i) EXPECT_LT(cycle[i - 1], cycle[i]);

    std::vector<gcode::Move> shuffled(3);
    shuffled[0].line = 5;
    shuffled[1].line = 2;
    shuffled[2].line = 5;
    const MoveIndex byLine(shuffled);
    EXPECT_EQ(Of(byLine.MovesOfLine(5)), (Indices{0, 2}));
    EXPECT_EQ(Of(byLine.MovesOfLine(2)), Indices{1});
}

TEST(MoveIndex, ArcsAreMeasuredAlongTheirTurn) {
    // Half a turn clockwise from (10, 0) to (20, 0) about (15, 0): over the top, through (15, 5).
    const gcode::Toolpath path = gcode::ReadToolpath("G1 X10 F100\nG2 X20 R5\nM30");
    const gcode::Move& arc = path.moves[1];
    // The top of the arc, (15, 5), lies on it; (15, 6) is 1 outside its radius.
    EXPECT_NEAR(scene::DistanceInPlan(arc, {15, 5}), 0, 1e-9);
    EXPECT_NEAR(scene::DistanceInPlan(arc, {15, 6}), 1, 1e-9);
    EXPECT_NEAR(scene::DistanceInPlan(arc, {15, -5}), std::hypot(5, 5), 1e-9)
        << "the other half is not cut: the nearest end counts";
    const MoveIndex index(path.moves);
    EXPECT_EQ(index.MoveNear(path.moves, {15, 5.5}, 1), 1u);
    // (15, −4.5) lies under the uncut half, about 6.7 from both the arc's nearer end and move 0,
    // so nothing is within 1.
    EXPECT_EQ(index.MoveNear(path.moves, {15, -4.5}, 1), std::nullopt);
}

// The grid must answer as a scan of every move does: random short moves and a few long rapids.
TEST(MoveIndex, TheGridAnswersAsAScanDoes) {
    // A fixed seed keeps the program and probes the same on every run; every 97th move is a rapid,
    // every other 11th an R80 arc, and Y is divided by 20 except on every 13th.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-50, 50);
    std::string program = "G21 G90 F500\n";
    for (int i = 0; i < 3000; ++i) {
        const char* code = i % 97 == 0 ? "G0" : (i % 11 == 0 ? "G2" : "G1");
        program += std::string(code) + " X" + std::to_string(place(random)) + " Y" +
                   std::to_string(place(random) / (i % 13 == 0 ? 1 : 20)) +
                   (code[1] == '2' ? " R80" : "") + "\n";
    }
    program += "M30\n";
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    ASSERT_GT(path.moves.size(), 2500u);
    const MoveIndex index(path.moves);
    for (int probe = 0; probe < 2000; ++probe) {
        // Probes spread 1.2 times wider than the move end points, so some fall outside them; reach
        // alternates between 0.5 and 3.
        const scene::Vec at{place(random) * 1.2, place(random) * 1.2};
        const double reach = probe % 2 ? 0.5 : 3;
        std::optional<std::size_t> scanned;
        double best = reach;
        for (std::size_t i = 0; i < path.moves.size(); ++i) {
            const double distance = scene::DistanceInPlan(path.moves[i], at);
            // Strict < keeps the lowest index among equally near moves, as MoveNear does at a
            // shared corner.
            if (distance <= reach && (!scanned || distance < best)) {
                scanned = i;
                best = distance;
            }
        }
        EXPECT_EQ(index.MoveNear(path.moves, at, reach), scanned) << at.x << " " << at.y;
    }
}

// Over 3 moves, Next stops at 2 and Previous at 0; with nothing chosen, Next and First give 0
// while Previous and Last give 2; with no moves there is nothing.
TEST(Stepped, StepsStopAtBothEnds) {
    const struct {
        std::optional<std::size_t> from;
        Step step;
        std::optional<std::size_t> to;
    } cases[] = {
        {1, Step::Next, 2},     {2, Step::Next, 2},   {1, Step::Previous, 0},
        {0, Step::Previous, 0}, {1, Step::First, 0},  {1, Step::Last, 2},
        {{}, Step::Next, 0},    {{}, Step::First, 0}, {{}, Step::Previous, 2},
        {{}, Step::Last, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scene::Stepped(c.from, c.step, 3), c.to) << static_cast<int>(c.step);
    }
    EXPECT_EQ(scene::Stepped(0, Step::Next, 0), std::nullopt);
}

}  // namespace
