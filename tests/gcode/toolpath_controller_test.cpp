// Runs programs through LinuxCNC's standalone interpreter (rs274 -g) and the reader side by side:
// where the controller runs a program, the reader finds no problem and the same moves, move for
// move; where the controller refuses one, the reader reports a problem at the line it stopped
// at, and the moves before that line agree.
//
// rs274 prints every coordinate with 4 decimals in the program's units and has no option for
// more, so values agree within half a unit of that last digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gcode/contour_generator.h"
#include "gcode/toolpath.h"
#include "testing/controller_interpreter.h"
#include "testing/reference_programs.h"

namespace gcode {
namespace {

std::string LineText(const std::string& program, std::size_t number) {
    std::istringstream lines(program);
    std::string line;
    for (std::size_t i = 0; i < number && std::getline(lines, line);) ++i;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The angle the controller's motion planner turns an arc through, worked out from the numbers
// rs274 printed the way the planner does: a whole turn when the end is within 1e-8 units of
// the start or on the start's ray, otherwise the angle between them, the long way round when
// the end lies behind.
double PlannerSweep(const Point& start, const ControllerMove& arc) {
    const double fuzz = 1e-8;
    const double unit = arc.millimetresPerUnit;
    const double sx = (start.x - arc.centre.x) / unit;
    const double sy = (start.y - arc.centre.y) / unit;
    double ex = (arc.end.x - arc.centre.x) / unit;
    double ey = (arc.end.y - arc.centre.y) / unit;
    if (std::hypot(ex - sx, ey - sy) < fuzz) return 2 * std::numbers::pi;
    const double radius = std::hypot(sx, sy);
    const double scale = radius / std::hypot(ex, ey);
    ex *= scale;
    ey *= scale;
    const double angle = std::acos(std::clamp((sx * ex + sy * ey) / (radius * radius), -1.0, 1.0));
    const double turn = arc.kind == MoveKind::ArcClockwise ? -1 : 1;
    return turn * (sx * ey - sy * ex) < fuzz ? 2 * std::numbers::pi - angle : angle;
}

void ExpectSameMove(const Move& move, const ControllerMove& expected, std::size_t index) {
    // Half a unit of the fourth decimal, in mm, and a little for the binary value it printed.
    const double tolerance = 0.00005 * expected.millimetresPerUnit + 1e-9;
    SCOPED_TRACE("move " + std::to_string(index) + " on line " + std::to_string(move.line));
    EXPECT_EQ(move.kind, expected.kind);
    EXPECT_NEAR(move.end.x, expected.end.x, tolerance);
    EXPECT_NEAR(move.end.y, expected.end.y, tolerance);
    EXPECT_NEAR(move.end.z, expected.end.z, tolerance);
    EXPECT_NEAR(move.feedRate, expected.feedRate, tolerance);
    if (IsArc(move)) {
        EXPECT_NEAR(move.centre.x, expected.centre.x, tolerance);
        EXPECT_NEAR(move.centre.y, expected.centre.y, tolerance);
        // Four printed decimals move each end by half a unit of the last: that much off the
        // radius, and an angle of that over the radius at each end.
        const double endRadius =
            std::hypot(expected.end.x - expected.centre.x, expected.end.y - expected.centre.y);
        EXPECT_NEAR(move.endRadius, endRadius, 3 * tolerance);
        EXPECT_NEAR(move.sweep, PlannerSweep(move.start, expected),
                    4 * tolerance / move.startRadius + 1e-9);
    }
}

// Whether the controller ran the program; either way the reader must agree with it.
bool ExpectSameAsController(const std::string& program) {
    const ControllerRun run = RunControllerInterpreter(program);
    const Toolpath path = ReadToolpath(program);
    std::size_t compared = path.moves.size();
    if (run.exitCode == 0) {
        for (const Problem& problem : path.problems) {
            ADD_FAILURE() << "the controller runs it, but line " << problem.line << " \""
                          << LineText(program, problem.line) << "\": " << problem.message;
        }
    } else {
        EXPECT_NE(run.refusedLine, "") << "rs274 exited " << run.exitCode;
        if (path.problems.empty()) {
            ADD_FAILURE() << "the controller refuses \"" << run.refusedLine
                          << "\", the reader finds nothing";
            return false;
        }
        const Problem& first = path.problems.front();
        EXPECT_EQ(LineText(program, first.line), run.refusedLine) << first.message;
        // Up to the line it stopped at; a missing end stops it after the last line has run.
        if (first.kind != ProblemKind::NoProgramEnd) {
            compared = 0;
            while (compared < path.moves.size() && path.moves[compared].line < first.line) {
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, run.moves.size());
    for (std::size_t i = 0; i < std::min(compared, run.moves.size()); ++i) {
        ExpectSameMove(path.moves[i], run.moves[i], i);
        if (::testing::Test::HasFailure()) break;  // one wrong move shifts all that follow
    }
    return run.exitCode == 0;
}

Text Generate(const ContourParameters& parameters) {
    const auto outcome = GenerateContourProgram(parameters);
    const auto* program = std::get_if<ContourProgram>(&outcome);
    if (program == nullptr) {
        ADD_FAILURE() << "no program";
        return {};
    }
    return program->text;
}

std::string Describe(const ContourParameters& p) {
    return p.length + " x " + p.width + ", depth " + p.depth + " step " + p.stepDown + ", tool " +
           p.toolDiameter + ", corner " + p.cornerRadius;
}

// Fractional steps down to 0.0001, whose depths take all 13 digits.
const char* const kSteps[] = {"0.5", "0.25", "1",     "0.2",   "0.1",  "0.3", "0.75",
                              "1.5", "0.05", "0.001", "0.125", "0.33", "2",   "0.0001"};

TEST(ToolpathAgainstController, SeededGeneratedPrograms) {
    std::mt19937 random(20240611);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto length = [&](int low, int high) {
        std::string text = std::to_string(pick(low, high));
        if (pick(0, 3) == 0) text += "." + std::to_string(pick(1, 9));  // cut off by the generator
        return text;
    };
    std::vector<ContourParameters> sets = {
        {"100", "60", "1", "0.5", "6", "0"},
        {"100", "60", "1", "0.5", "6", "10"},
        {"100", "60", "1", "1.5", "6", "10"},    // no pass
        {"40", "30", "999", "0.1", "5", "3"},    // 9,989 passes at fractional depths, odd tool
        {"100", "60", "5", "0.5", "5.9", "10"},  // odd tool from a fraction
        {"40", "30", "1", "0.0001", "6", "3"},   // 10,000 passes at 13-digit depths
        // Tools under 2 mm with a 1 mm corner: arcs of radius 1 mm or none at all.
        {"100", "60", "2", "0.5", "1", "1"},
        {"100", "60", "2", "0.5", "1.9", "1"},
        {"100", "60", "2", "0.5", "0.5", "1"},
    };
    for (int i = 0; i < 24; ++i) {
        const bool arcs = i % 2 == 1;
        const std::string step = kSteps[pick(0, std::size(kSteps) - 1)];
        // 1 mm is as deep as a step of 0.0001 goes within the pass limit.
        const std::string depth = step == "0.0001" ? length(0, 1) : length(0, 6);
        sets.push_back({length(1, 400), length(1, 300), depth, step, length(1, 16),
                        arcs ? length(1, 40) : "0"});
    }
    for (const ContourParameters& parameters : sets) {
        SCOPED_TRACE(Describe(parameters));
        EXPECT_TRUE(ExpectSameAsController(Generate(parameters)));
        if (HasFailure()) return;
    }
}

// The arc example edited by hand the ways an operator would.
TEST(ToolpathAgainstController, HandEditedPrograms) {
    const std::string arc = kArcReferenceProgram;
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    std::string lower = arc;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string edits[] = {
        lower,
        replace(arc, "\r\n", "\n"),
        replace(replace(arc, " ", ""), "G01 Z-", "N100 G01 Z-"),
        replace(replace(arc, "G01 X0 Y53", "G01 X0 Y53 (left side)"), "G01 Z-1\r\n",
                "G01 Z-1 ; second pass\r\n(corners next)\r\n"),
        "%\r\n" + arc.substr(0, arc.size() - 1) + "%",
        replace(replace(replace(replace(arc, "G02 X13 Y66 R13", "G02 X13 Y66 I13 J0"),
                                "G02 X106 Y53 R13", "G02 X106 Y53 I0 J-13"),
                        "G02 X93 Y0 R13", "G02 X93 Y0 I-13 J0"),
                "G02 X0 Y13 R13", "G02 X0 Y13 I0 J13"),
        replace(arc, "G02 X13 Y66 R13", "G03 X13 Y66 R-13"),  // the same quarter, the long name
        replace(arc, "G01 Z-1\r\n", ""),                      // a deleted plunge
        "O2017\r\nG00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG00 Z5\r\nG00 X0 Y13\r\nG91\r\n"
        "G01 Z-5.5\r\nG01 Y40\r\nG02 X13 Y13 R13\r\nG01 X80\r\nG02 X13 Y-13 R13\r\n"
        "G01 Y-40\r\nG02 X-13 Y-13 I0 J-13\r\nG01 X-80\r\nG02 X-13 Y13 R13\r\nG90\r\n"
        "G00 Z5\r\nM30\r\n%",
        "G21 G90 G00 X0 Y0\r\nG20 F10\r\nG01 X1 Y0.5\r\nG02 X1.5 Y1 R0.5\r\nG91 G01 Z-0.01\r\n"
        "G90 G03 X1 Y0.5 I-0.5 J0\r\nG21 G00 Z5\r\nM30\r\n",
        // A feed rate set in mm keeps its speed in inches, and one set in inches in mm.
        "G21 G01 X1 F100\r\nG20 G01 X2\r\nF10\r\nG21 G01 X3\r\nG20 G02 X0.2 Y0 R0.05\r\nM30\r\n",
    };
    for (const std::string& program : edits) {
        SCOPED_TRACE(program.substr(0, 200));
        EXPECT_TRUE(ExpectSameAsController(program));
    }
}

// Whole circles however their end is written, the feed rate that a G94 drops, spirals, and where
// a "%" counts; each program as the controller reads it, refused or run.
TEST(ToolpathAgainstController, CirclesFeedModesSpiralsAndTapeMarks) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        // Full circles: -0 for 0, ends a rounding step apart after incremental moves, inches,
        // an R arc whose ends lie closer than the tolerance.
        {"G21 G90 G17 F100\nG3 X0 Y-0 I10 J0\nM2\n", true},
        {"G21 G90 G17 F200\nG91 G1 X75.7549\nG1 X-59.9942\nG90 G2 X15.7607 Y0 J5\nM2\n", true},
        {"G21 F100\nG0 X-0 Y5\nG2 X0 Y5 I-0 J-5\nM2\n", true},
        {"G21 F150\nG91 G1 X0.1 Y0.2\nG1 X0.2 Y0.1\nG90 G3 X0.3 Y0.3 I1 J0\nM2\n", true},
        {"G20 G90 F10\nG0 X1 Y1\nG2 X1 Y1 I0.5 J0\nG91 G1 X0.1\nG1 X0.2\n"
         "G90 G3 X1.3 Y1 I-0.3 J-0\nM2\n",
         true},
        {"G21 F100\nG2 X0 Y0.000000001 R10\nM2\n", true},
        // G94 leaves no feed rate: a feed without F after it is refused, one with F runs.
        {"G21 G90 G17 F300\nG1 X10\nG94\nG1 X20\nM2\n", false},
        {"G21 F300\nG1 X10\nG94\nG2 X20 R5\nM2\n", false},
        {"G21 F300\nG1 X10\nG94 F200 G1 X20\nG1 X30\nM2\n", true},
        {"G21 F300\nG1 X10\nG94\nF100\nG1 X20\nG94\nG0 X0\nM2\n", true},
        // Spirals out and in, both ways round, with a helix, in inches.
        {"G21 G90 G17 F100\nG3 X1.02 Y0 I0.5 J0\nM2\n", true},
        {"G21 F100\nG2 X1.02 Y0 I0.5\nM2\n", true},
        {"G21 F100\nG0 X1.02\nG3 X0 Y0 I-0.52\nM2\n", true},
        {"G21 F100\nG3 X1.02 Y0 Z-2 I0.5\nG2 X0 Y0 Z-4 I-0.51 J0.01\nM2\n", true},
        {"G20 F10\nG3 X2.0028 Y0 I1\nM2\n", true},
        // "%" opens a program only on its first line, and then closes it.
        {"G21 G90 F100\nG1 X10\n%\n", false},
        {"%\nG1 X10 F100\n%\n", true},
        {"\n%\nG1 X10 F100\n%\n", true},
        {"(title)\n%\nG1 X10 F100\n%\n", false},
        {"G1 X10 F100\nM2\n%\n", true},
        {"%\nG1 X10 F100\n", false},
        // No program end, whether or not the file holds words.
        {"(only a comment)\n; and another\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
}

// Programs rs274 refuses; the reader must point at the same line.
TEST(ToolpathAgainstController, RefusedPrograms) {
    const std::string start = "G00 X0 Y0\r\nM03 S9000 F200\r\nG01 X10 Y10\r\n";
    const std::string bad[] = {
        "G01 X20 Q5",
        "G01 X20 W5",
        "G01 X20 X30",
        "G01 X1.2.3",
        "G01 Xabc",
        "G01 X1e3",
        "G02 X30 Y10 R5",
        "G02 X10 Y10 R5",
        "G03 X30 Y10 I9 J0",
        "G02 X30 Y10",
        "G02 X30 Y10 R10 I10",
        "G01 X20 F-5",
        "G00 G01 X20",
        "M03 M05",
        "G01 X20 I5",
        "G01 X20 N5",
        "G01 X20 (open",
        "G01 X20 \xe4\xb8\xad",
        "G1000 X20",
        "G01 X20 F0",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ExpectSameAsController(start + line + "\r\nG01 X0 Y0\r\nM30\r\n"));
    }
    EXPECT_FALSE(ExpectSameAsController("X5\r\nM30\r\n"));          // no motion mode
    EXPECT_FALSE(ExpectSameAsController(start + "G01 X0 Y0\r\n"));  // no program end
    std::string deleted = kArcReferenceProgram;
    deleted.erase(deleted.find("G01 X93 Y66\r\n"), 13);  // the arc after it now cannot reach
    EXPECT_FALSE(ExpectSameAsController(deleted));
}

}  // namespace
}  // namespace gcode
