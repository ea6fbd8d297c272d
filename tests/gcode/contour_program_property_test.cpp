// Reads generated programs back as tool moves and checks what a machinist would check, over a
// seeded sweep of sensible parameter sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gcode/contour/contour_generator.h"

namespace {

struct Point {
    double x = 0;
    double y = 0;
};

// One tool move read back from a line: the G number it ran under, its start and end in the XY
// plane, and for an arc the R word; Z is kept on the pass instead.
struct Move {
    int g = 0;  // 0 rapid, 1 straight feed, 2 clockwise arc
    Point from;
    Point to;
    double radius = 0;
};

// All moves read between one Z feed and the next, together with the Z of that feed.
struct Pass {
    double z = 0;
    std::vector<Move> moves;
};

// The program split at its Z feeds: what came before the first pass, the passes, and the tail from
// the last rapid to Z5 on.
struct ReadProgram {
    Point returnPoint;  // where the rapid move before the first pass went
    std::vector<Pass> passes;
    std::string afterPasses;  // the lines after the last pass
};

// A small reader for the words these programs use: G00/G01/G02 with X, Y, Z and R, modal
// coordinates. A pass starts at each feed in Z.
ReadProgram Read(const std::string& text) {
    ReadProgram program;
    Point at;
    std::size_t start = 0;
    // The passes end at the last rapid to Z5, and the loop stops at this offset, so everything
    // from there on is kept as text and never read as moves.
    const std::size_t footer = text.rfind("G00 Z5");
    // Lines before the first blank line (two CRLFs in a row) are the header and are skipped.
    const std::size_t header = text.find("\r\n\r\n") + 4;
    program.afterPasses = text.substr(footer);
    // Lines end in CRLF, so each step jumps past the two characters of the line break.
    for (std::size_t end; start < footer; start = end + 2) {
        end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        if (start < header || line.empty()) continue;
        int g = -1;
        // Starting from the current position makes coordinates modal: a line without X keeps the
        // last X, and the same for Y.
        Point to = at;
        // NaN marks a line with no Z word; only a Z word opens a new pass.
        double z = NAN;
        double radius = 0;
        for (std::size_t i = 0; i < line.size();) {
            const char letter = line[i];
            char* next;
            // Every word is one letter followed by a number; strtod reads the number and reports
            // where it stopped, which becomes the next index. For "G02 X12 Y100 R12" this yields g
            // 2, to (12, 100) and radius 12.
            const double value = std::strtod(line.c_str() + i + 1, &next);
            i = static_cast<std::size_t>(next - line.c_str());
            if (letter == 'G') g = static_cast<int>(value);
            if (letter == 'X') to.x = value;
            if (letter == 'Y') to.y = value;
            if (letter == 'Z') z = value;
            if (letter == 'R') radius = value;
            while (i < line.size() && line[i] == ' ') ++i;
        }
        // A Z line records no move of its own, but any X or Y on it still updates the position
        // below.
        if (!std::isnan(z)) {
            program.passes.push_back({z, {}});
        } else if (program.passes.empty()) {
            // Before the first pass only rapids may appear, and the last of them sets the return
            // point.
            EXPECT_EQ(g, 0) << line;
            program.returnPoint = to;
        } else {
            // The move starts where the previous line ended, so consecutive moves join end to
            // start.
            program.passes.back().moves.push_back({g, at, to, radius});
        }
        at = to;
    }
    return program;
}

// The z component of the cross product of two vectors in the plane.
double Cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}

// Twice the signed area enclosed by the pass, arcs included as their chords plus segments.
double SignedArea(const std::vector<Move>& moves) {
    double area = 0;
    // Shoelace sum over the moves' end points. For the unit square run (0,0), (0,1), (1,1), (1,0),
    // back to (0,0), the terms are 0, -1, -1 and 0, giving -2: negative means clockwise with Y up.
    for (const Move& m : moves) area += Cross(m.from, m.to);
    return area;
}

// Each round draws a part, generates its program, reads it back and checks every pass: depth,
// start and end point, direction, bounds, and each corner arc's radius and tangency.
TEST(ContourProgramProperties, EveryPassIsTheClosedClockwiseOutline) {
    std::mt19937 random(1211);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // The fixed seed makes the 400 parameter sets the same on every run, so a failure can be
    // replayed from its trace.
    for (int round = 0; round < 400; ++round) {
        const int length = pick(20, 600);
        const int width = pick(20, 400);
        const int tool = pick(1, 16);
        // One round in four has square corners; otherwise the corner stays below half the shorter
        // side, whose bound is at least 9 since both sides are at least 20.
        const int corner = pick(0, 3) == 0 ? 0 : pick(1, std::min(length, width) / 2 - 1);
        const int depth = pick(1, 30);
        // Steps run from 0.25 to 10 in quarters, cut to four characters: 11 gives "2.750000",
        // which becomes "2.75", and 40 gives "10.0".
        const std::string step = std::to_string(pick(1, 40) * 25 / 100.0).substr(0, 4);
        SCOPED_TRACE(std::to_string(length) + " " + std::to_string(width) + " " +
                     std::to_string(depth) + " " + step + " " + std::to_string(tool) + " " +
                     std::to_string(corner));

        const auto outcome = gcode::GenerateContourProgram(
            {std::to_string(length), std::to_string(width), std::to_string(depth), step,
             std::to_string(tool), std::to_string(corner)});
        // Every drawn parameter set is meant to be accepted, so the outcome must hold a program.
        const auto& program = std::get<gcode::ContourProgram>(outcome);
        ASSERT_EQ(program.text.back(), '%');
        ASSERT_EQ(program.text.substr(program.text.size() - gcode::kProgramFooter.size()),
                  gcode::kProgramFooter);
        const ReadProgram read = Read(program.text);
        // Each Z word opens a pass in the reader, so the count must match the generator's own.
        ASSERT_EQ(read.passes.size(), static_cast<std::size_t>(program.passCount));

        // The outline reaches length plus tool in X and width plus tool in Y, e.g. 106 by 66 for a
        // 100 by 60 part and a 6 tool.
        const double right = length + tool;
        const double top = width + tool;
        // tool / 2 is integer division: corner 10 with tool 5 gives an arc radius of 12, not 12.5.
        const double arcRadius = corner == 0 ? 0 : corner + tool / 2;
        // The expected depths are built from the step as a float, widened to double and multiplied
        // by the pass number.
        const float stepAsFloat = std::strtof(step.c_str(), nullptr);
        // Every pass starts and ends on the left edge, the arc radius above the origin, or at (0,
        // 0) for square corners.
        const Point start{0, arcRadius};
        EXPECT_EQ(read.returnPoint.x, start.x);
        EXPECT_EQ(read.returnPoint.y, start.y);

        for (std::size_t i = 0; i < read.passes.size(); ++i) {
            const Pass& pass = read.passes[i];
            const double expectedZ = -static_cast<double>(stepAsFloat) * double(i + 1);
            // The tolerance is relative, since the depths pass through decimal text.
            EXPECT_NEAR(pass.z, expectedZ, 1e-12 * std::abs(expectedZ));
            if (i > 0) {
                EXPECT_LT(pass.z, read.passes[i - 1].z);
            }

            const auto& moves = pass.moves;
            // Four edges, plus four arcs between them when the corners are rounded.
            ASSERT_EQ(moves.size(), corner == 0 ? 4u : 8u);
            EXPECT_EQ(moves.front().from.x, start.x);
            EXPECT_EQ(moves.front().from.y, start.y);
            EXPECT_EQ(moves.back().to.x, start.x);
            EXPECT_EQ(moves.back().to.y, start.y);
            EXPECT_LT(SignedArea(moves), 0) << "not clockwise";

            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (std::size_t m = 0; m < moves.size(); ++m) {
                const Move& move = moves[m];
                // Inside a pass only feeds and clockwise arcs are allowed; a rapid or any other G
                // number fails the round.
                ASSERT_TRUE(move.g == 1 || move.g == 2);
                minX = std::min({minX, move.from.x, move.to.x});
                maxX = std::max({maxX, move.from.x, move.to.x});
                minY = std::min({minY, move.from.y, move.to.y});
                maxY = std::max({maxY, move.from.y, move.to.y});
                if (move.g == 1) {
                    EXPECT_TRUE(move.from.x == move.to.x || move.from.y == move.to.y)
                        << "a straight move along an edge";
                    continue;
                }
                EXPECT_EQ(move.radius, arcRadius);
                // The centre of a clockwise arc of at most a half circle lies right of its chord.
                const Point chord{move.to.x - move.from.x, move.to.y - move.from.y};
                // Half the chord: the arc can only join its ends if this does not exceed the
                // radius, with 1e-9 allowed for rounding in the text.
                const double half = std::hypot(chord.x, chord.y) / 2;
                ASSERT_LE(half, move.radius + 1e-9) << "the arc cannot reach its end point";
                const double offset = std::sqrt(move.radius * move.radius - half * half);
                // The centre is the chord midpoint moved by offset along the chord's right-hand
                // normal. For an arc from (0, 88) to (12, 100) with radius 12, half and offset are
                // both about 8.485 and the normal is (0.707, -0.707), so the centre is (6, 94) +
                // (6, -6) = (12, 88).
                const Point centre{(move.from.x + move.to.x) / 2 + chord.y / (2 * half) * offset,
                                   (move.from.y + move.to.y) / 2 - chord.x / (2 * half) * offset};
                // A quarter circle tangent to both edges: the straight moves before and after
                // run perpendicular to the radius at each end.
                const Move& before = moves[(m + moves.size() - 1) % moves.size()];
                const Move& after = moves[(m + 1) % moves.size()];
                const Point in{before.to.x - before.from.x, before.to.y - before.from.y};
                const Point out{after.to.x - after.from.x, after.to.y - after.from.y};
                const Point startRadius{move.from.x - centre.x, move.from.y - centre.y};
                const Point endRadius{move.to.x - centre.x, move.to.y - centre.y};
                // A zero dot product between a straight move's direction and the radius at the
                // shared end means the arc meets that edge tangentially.
                EXPECT_NEAR(in.x * startRadius.x + in.y * startRadius.y, 0, 1e-6);
                EXPECT_NEAR(out.x * endRadius.x + out.y * endRadius.y, 0, 1e-6);
                // A quarter circle's chord spans the radius along both axes.
                EXPECT_NEAR(std::abs(chord.x), arcRadius, 1e-9);
                EXPECT_NEAR(std::abs(chord.y), arcRadius, 1e-9);
            }
            // Exact comparisons hold because the extremes are whole numbers that the text writes
            // exactly.
            EXPECT_EQ(minX, 0);
            EXPECT_EQ(maxX, right);
            EXPECT_EQ(minY, 0);
            EXPECT_EQ(maxY, top);
        }
        // Nothing but the fixed footer may follow the last pass.
        EXPECT_EQ(read.afterPasses, gcode::kProgramFooter);
    }
}

}  // namespace
