/*
 * Checks the G-code reader end to end: program text goes into ReadToolpath, and each case checks
 * the Toolpath that comes back, meaning its moves (kind, start, end, arc centre and radii, sweep,
 * feed rate, source line, path mode) and its problems (line, kind, message). Moves are then passed
 * to MeasureToolpath for ToolpathFigures such as bounds, lengths and times, and those figures are
 * turned into text by FigureLines, DurationText and LengthText. Most tests are tables of cases run
 * in a loop under SCOPED_TRACE, so a failure names its case. Later tests cover a ReadingWatch that
 * reports progress and can stop the reading through a stop token, and the per-move mode records
 * looked up with ModesOfMove.
 */
#include "gcode/reader/toolpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "gcode/figures/figure_lines.h"
#include "gcode/figures/toolpath_figures.h"
#include "gcode/geometry/arc_geometry.h"
#include "testing/reference_programs.h"

namespace gcode {
namespace {

constexpr double kPi = std::numbers::pi;

// std::to_string prints six decimals, so failure messages show coordinates to 1e-6 even though
// ExpectNear compares them to 1e-9.
std::string Describe(const Point& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

// Each axis uses an absolute tolerance of 1e-9, not a relative one, so converted values such as
// 101.6 from inches must still agree to 1e-9.
void ExpectNear(const Point& actual, const Point& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what << " " << Describe(actual);
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what << " " << Describe(actual);
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what << " " << Describe(actual);
}

TEST(ReadToolpath, ContractExamples) {
    const Toolpath path = ReadToolpath("G01 X10 F100\nG02 X20 R5\nM30");
    ASSERT_EQ(path.moves.size(), 2u);
    EXPECT_TRUE(path.problems.empty());
    const Move& feed = path.moves[0];
    EXPECT_EQ(feed.kind, MoveKind::Feed);
    ExpectNear(feed.start, {0, 0, 0}, "feed start");
    ExpectNear(feed.end, {10, 0, 0}, "feed end");
    EXPECT_EQ(feed.feedRate, 100);
    EXPECT_EQ(feed.line, 1u);
    const Move& arc = path.moves[1];
    EXPECT_EQ(arc.kind, MoveKind::ArcClockwise);
    ExpectNear(arc.start, {10, 0, 0}, "arc start");
    ExpectNear(arc.end, {20, 0, 0}, "arc end");
    ExpectNear(arc.centre, {15, 0, 0}, "arc centre");
    EXPECT_NEAR(arc.startRadius, 5, 1e-12);
    EXPECT_NEAR(arc.endRadius, 5, 1e-12);
    EXPECT_NEAR(arc.sweep, kPi, 1e-12);
    EXPECT_EQ(arc.feedRate, 100);
    EXPECT_EQ(arc.line, 2u);

    const Toolpath refused = ReadToolpath("G01 X10 F100\nG02 X30 R5\nM30");
    ASSERT_EQ(refused.moves.size(), 1u);
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_EQ(refused.problems[0].line, 2u);
    EXPECT_EQ(refused.problems[0].kind, ProblemKind::ArcUnreachable);
    EXPECT_EQ(refused.problems[0].message, "圆弧半径 5 到不了终点");
}

// centre is left at its default and is checked only for arc kinds. Its z is never compared,
// because the loop puts the move's start z in its place.
struct ExpectedMove {
    MoveKind kind;
    Point end;
    Point centre = {};  // arcs only
};

struct FormCase {
    const char* form;
    std::string_view program;
    std::vector<ExpectedMove> moves;
};

// Short aliases that keep the rows of the table below on one line each.
constexpr auto R = MoveKind::Rapid;
constexpr auto F = MoveKind::Feed;
constexpr auto CW = MoveKind::ArcClockwise;
constexpr auto CCW = MoveKind::ArcCounterClockwise;

TEST(ReadToolpath, ReadsTheFormsOperatorsType) {
    // Worked cases. For the short and long R arcs from (0,0) to (10,10), the two possible centres
    // are (10,0) and (0,10): positive R picks the centre giving a sweep of at most π, and -R picks
    // the other one. In the incremental case, G2 X2 R1 from (2,1) ends at (4,1) around (3,1). In
    // the inch case, X1 becomes 25.4 mm, the incremental X1 brings it to 50.8, and G2 X2 R1 ends
    // at 101.6 around 76.2.
    const FormCase cases[] = {
        {"CR LF, header words",
         "G00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG01 X10 Y5\r\nM30\r\n%",
         {{R, {0, 0, 0}}, {F, {10, 5, 0}}}},
        {"tape marks and O number", "%\nO1234\nG0 X1\nM30\n%", {{R, {1, 0, 0}}}},
        {"comments", "G0 X1 (to one) Y2 ; X9 is a comment\n(whole line)\n;\nM30", {{R, {1, 2, 0}}}},
        {"line numbers",
         "N10 G0 X1\nN20 Y2\n/N30 Y3\nM30",
         {{R, {1, 0, 0}}, {R, {1, 2, 0}}, {R, {1, 3, 0}}}},
        {"lower case, no blanks", "g0x1y2z-.5\nm30", {{R, {1, 2, -0.5}}}},
        {"blanks inside words", "G 0 1 X 1 . 5 F 1 0 0\nM 3 0", {{F, {1.5, 0, 0}}}},
        {"signs and bare points", "G1 X+2. Y-.25 F100\nM30", {{F, {2, -0.25, 0}}}},
        {"modal motion",
         "G1 X1 F100\nX2\nY3\nG0 Z5\nX0\nM30",
         {{F, {1, 0, 0}}, {F, {2, 0, 0}}, {F, {2, 3, 0}}, {R, {2, 3, 5}}, {R, {0, 3, 5}}}},
        {"short and long codes",
         "G00 X1\nG0 X2\nG01 X3 F9\nG1 X4\nG02 X6 R1\nG2 X8 R1\nG03 X10 R1"
         "\nG3 X12 R1\nM02",
         {{R, {1, 0, 0}},
          {R, {2, 0, 0}},
          {F, {3, 0, 0}},
          {F, {4, 0, 0}},
          {CW, {6, 0, 0}, {5, 0, 0}},
          {CW, {8, 0, 0}, {7, 0, 0}},
          {CCW, {10, 0, 0}, {9, 0, 0}},
          {CCW, {12, 0, 0}, {11, 0, 0}}}},
        {"R turns the short way, -R the long way",
         "F100\nG2 X10 Y10 R10\nG0 X0 Y0\nG2 X10 Y10 R-10\nG0 X0 Y0\nG3 X10 Y10 R10\nM30",
         {{CW, {10, 10, 0}, {10, 0, 0}},
          {R, {0, 0, 0}},
          {CW, {10, 10, 0}, {0, 10, 0}},
          {R, {0, 0, 0}},
          {CCW, {10, 10, 0}, {0, 10, 0}}}},
        {"I J from the start point, J alone, a full circle",
         "F100\nG3 X10 Y10 I0 J10\nG2 X10 Y-10 J-10\nG2 X10 Y-10 I5\nM30",
         {{CCW, {10, 10, 0}, {0, 10, 0}},
          {CW, {10, -10, 0}, {10, 0, 0}},
          {CW, {10, -10, 0}, {15, -10, 0}}}},
        {"helix", "F100\nG2 X0 Y0 Z-1 I5 J0\nM30", {{CW, {0, 0, -1}, {5, 0, 0}}}},
        {"incremental, arcs too",
         "G91 G0 X1 Y1\nX1\nF100 G2 X2 R1\nG90 G0 X0\nM30",
         {{R, {1, 1, 0}}, {R, {2, 1, 0}}, {CW, {4, 1, 0}, {3, 1, 0}}, {R, {0, 1, 0}}}},
        {"inches",
         "G20 G0 X1\nG91 G1 X1 F10\nG2 X2 R1\nG21 G90 G0 X1\nM30",
         {{R, {25.4, 0, 0}}, {F, {50.8, 0, 0}}, {CW, {101.6, 0, 0}, {76.2, 0, 0}}, {R, {1, 0, 0}}}},
        {"modal words that change nothing here",
         "G17 G94 G55 G0 X1 M03 S1000\nG59\nM5\nM2",
         {{R, {1, 0, 0}}}},
    };
    // A case here must read with no problems at all, and each problem is reported with its line
    // before the sizes are compared.
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.form);
        const Toolpath path = ReadToolpath(c.program);
        for (const Problem& problem : path.problems) {
            ADD_FAILURE() << "line " << problem.line << ": " << problem.message;
        }
        ASSERT_EQ(path.moves.size(), c.moves.size());
        // at holds the expected start of each move. The first move is compared against a default
        // Point, and every later start must equal the previous move's end, so the moves have to
        // chain with no gaps.
        Point at;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            const Move& move = path.moves[i];
            const ExpectedMove& expected = c.moves[i];
            EXPECT_EQ(move.kind, expected.kind) << "move " << i;
            ExpectNear(move.start, at, "start of move " + std::to_string(i));
            ExpectNear(move.end, expected.end, "end of move " + std::to_string(i));
            // For a helix the centre sits at the start's height, and the start radius is measured
            // only in the plane, from the start to the centre.
            if (move.kind == CW || move.kind == CCW) {
                ExpectNear(move.centre, {expected.centre.x, expected.centre.y, at.z},
                           "centre of move " + std::to_string(i));
                EXPECT_NEAR(move.startRadius,
                            std::hypot(at.x - expected.centre.x, at.y - expected.centre.y), 1e-9);
            }
            at = move.end;
        }
    }
}

// Numbers read exactly as the C library reads them, short and long, over a seeded sweep.
TEST(ReadToolpath, NumbersReadLikeStrtod) {
    // A fixed seed makes every run use the same 20000 numbers, so any failure can be reproduced.
    std::mt19937_64 random(611);
    for (int i = 0; i < 20000; ++i) {
        // Shifting by a random amount from 0 to 63 bits gives integers from one digit up to
        // twenty, so both short and long decimals come up.
        std::string digits = std::to_string(random() >> (random() % 64));
        // The point may land at either end, which gives forms such as ".5" or "5.". One time in
        // four no point is added at all.
        const std::size_t point = random() % (digits.size() + 1);
        if (random() % 4 != 0) digits.insert(point, ".");
        // When no point was inserted, find returns npos and npos + 1 wraps to 0, so the zeros
        // become leading zeros instead.
        if (random() % 8 == 0) digits.insert(digits.find('.') + 1, std::string(random() % 30, '0'));
        // A lone point is a BadNumber, as ReportsWhatItCannotRead shows, so it is skipped.
        if (digits == ".") continue;
        // The minus sign is written by the test and the strtod result is negated. The comparison
        // is exact, bit for bit in value, not within a tolerance.
        const Toolpath path = ReadToolpath("G0 X-" + digits + "\nM30");
        ASSERT_EQ(path.moves.size(), 1u) << digits;
        EXPECT_EQ(path.moves[0].end.x, -std::strtod(digits.c_str(), nullptr)) << digits;
    }
}

// An F word counts in the units in force before its line (a G20 beside it comes after it), and
// a rate keeps its speed when the units change.
TEST(ReadToolpath, FeedRatesAreInMillimetresPerMinuteAndRapidsHaveNone) {
    // Trace of the six moves. G0 has rate 0. F100 gives 100. After G20 the rate is still 100
    // mm/min. F10 in inches is 254. G0 is 0 again. On the last line, F10 is read as millimetres
    // because the G20 beside it takes effect after it, so the rate is 10.
    const Toolpath path =
        ReadToolpath("G0 X1\nG1 X2 F100\nG20 X1\nF10 X2\nG21 G0 X0\nG20 G1 X1 F10\nM30");
    EXPECT_TRUE(path.problems.empty());
    const double expected[] = {0, 100, 100, 254, 0, 10};
    ASSERT_EQ(path.moves.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_DOUBLE_EQ(path.moves[i].feedRate, expected[i]) << "move " << i;
    }
}

TEST(ReadToolpath, MovesKnowTheirLines) {
    const Toolpath path = ReadToolpath(kSquareReferenceProgram);
    EXPECT_TRUE(path.problems.empty());
    ASSERT_EQ(path.moves.size(), 17u);
    // Reference lines that are missing from this list, such as 1, 3, 6, 13 and 19, produce no
    // move.
    const std::size_t lines[] = {2, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 20, 21, 22};
    for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(path.moves[i].line, lines[i]) << i;
}

struct ProblemCase {
    std::string_view program;
    std::size_t line;
    ProblemKind kind;
};

// Only the first problem of each program is checked, and it must carry a non-empty message.
TEST(ReadToolpath, ReportsWhatItCannotRead) {
    using enum ProblemKind;
    // A 1 followed by 400 zeros is far beyond the largest double (about 1.8e308), so the number
    // itself fails to read.
    const std::string hugeNumber = "G0 X1" + std::string(400, '0') + "\nM30";
    // Numbers that read, whose moves go beyond the largest double.
    const std::string e308 = "1" + std::string(308, '0');
    const std::string e307 = "1" + std::string(307, '0');
    const std::string beyondByTwoSteps = "G91 G0 X" + e308 + "\nG0 X" + e308 + "\nM30";
    // 1e307 inches times 25.4 is 2.54e308 mm, which is past the largest double even though the
    // written number reads.
    const std::string beyondInInches = "G20 G0 Y" + e307 + "\nM30";
    const std::string hugeArc = "G1 X1 F100\nG2 X2 R" + e308 + "\nM30";
    const std::string hugeFeedInInches = "G20\nF" + e307 + "\nM30";
    const ProblemCase cases[] = {
        {"G0 X1\nQ5\nM30", 2, MisplacedWord},
        {"G1.5 X1\nM30", 1, UnknownWord},
        {"G99.99999999999998\nM30", 1, UnknownWord},
        {"G0 X1 N5\nM30", 1, MisplacedWord},
        {"O1 G0 X1\nM30", 1, UnknownWord},
        {"G7 X1\nM30", 1, NoMotionMode},
        {"G5.2 X1\nM30", 1, Unsupported},
        {"#5221 = 5\nM30", 1, Unsupported},
        // Other controllers' macros, which this one does not take either.
        {"IF [#1 GT 0] GOTO 5\nM30", 1, Unsupported},
        {"WHILE [#1 LT 3] DO1\nM30", 1, Unsupported},
        {"G65 P9000 A1\nM30", 1, Unsupported},
        {"G0 X#<_vmajor>\nM30", 1, Unsupported},
        {"G0 X[1/0]\nM30", 1, BadExpression},
        {"#5400 = 5\nM30", 1, BadExpression},
        {"o<part> sub\nM30", 1, NoProgramEnd},
        {"o100 call\nM30", 1, UnknownWord},
        {"G5.1 X1 I1 J1\nM30", 1, Unsupported},
        {"M100\nM30", 1, Unsupported},
        {"G0 X1\nG12\nM30", 2, UnknownWord},
        {"G0 X1 H1\nM30", 1, MisplacedWord},
        {"G4\nM30", 1, MissingEndPoint},
        {"G18\nG0 @1 ^90\nM30", 2, WrongPlane},
        {"G19 G41.1 D2\nM30", 1, WrongPlane},
        {"G91 G53 G0 X1\nM30", 1, ModeConflict},
        {"G53 G2 X1 R1 F10\nM30", 1, ModeConflict},
        {"G41.1 D2\nT1 M6\nM30", 2, ModeConflict},
        {"G0 Z5\nG86 X1 Z-1 R1 P1 F100\nM30", 2, SpindleNotTurning},
        {"M4 S500\nG0 Z5\nG84 X1 Z-1 R1 F100\nM30", 3, SpindleNotTurning},
        {"G0 Z5\nG81 X1 Z-1 R-2 F100\nM30", 2, CyclePlaneBelowHole},
        {"M72\nM30", 1, NoSavedModes},
        {"G80 X1\nM30", 1, MisplacedWord},
        // A short line that would make millions of moves.
        {"G0 Z5\nF100 G83 X1 Z-100000 R1 Q0.001\nM30", 2, Unsupported},
        {"F100 G81 X1 Z-1 R1 L100000000\nM30", 1, Unsupported},
        {"F100 G2 X0 Y0 I5 P2000\nM30", 1, Unsupported},
        {"G0 X1 R5\nM30", 1, MisplacedWord},
        {"G1 X1 F5 I5\nM30", 1, MisplacedWord},
        {"G0 X1 \xe4\xb8\xad\nM30", 1, UnknownWord},
        {"G0 X1e3\nM30", 1, MisplacedWord},
        {"G0 X1 X2\nM30", 1, RepeatedWord},
        {"G0 G1 X1 F5\nM30", 1, RepeatedWord},
        {"M3 M5\nM30", 1, RepeatedWord},
        {"G90 G91\nM30", 1, RepeatedWord},
        {"G0 X1.2.3\nM30", 1, BadNumber},
        {"G0 X\nM30", 1, BadNumber},
        {"G0 X-\nM30", 1, BadNumber},
        {"G0 X.\nM30", 1, BadNumber},
        {hugeNumber, 1, BadNumber},
        {"G1 X1 F-5\nM30", 1, BadNumber},
        {"M3 S-5\nM30", 1, BadNumber},
        {beyondByTwoSteps, 2, BadNumber},
        {beyondInInches, 1, BadNumber},
        {hugeArc, 2, BadNumber},
        {hugeFeedInInches, 2, BadNumber},
        {"X5\nM30", 1, NoMotionMode},
        {"G0 X1\nG1\nM30", 2, FeedRateNotPositive},
        {"G1 X1 F5\nG2 R5\nM30", 2, MissingEndPoint},
        {"F100\nG2 X10\nM30", 2, ArcWithoutRadius},
        {"F100\nG2 X10 R5 I5\nM30", 2, ArcWithoutRadius},
        {"G1 X1 F100\nG2 X30 R5\nM30", 2, ArcUnreachable},
        {"G1 X1 F100\nG2 X1 Y0 R5\nM30", 2, ArcUnreachable},
        {"F100\nG3 X20.029 Y0 I10\nM30", 2, ArcUnreachable},
        {"F100\nG3 X0.001 Y0 I0.0006\nM30", 2, ArcUnreachable},
        {"G0 X1\nG1 X2\nM30", 2, FeedRateNotPositive},
        {"G1 X2 F0\nM30", 1, FeedRateNotPositive},
        {"G0 X1 (note\nM30", 1, UnclosedComment},
        {"G1 X1 F300\nG94\nG1 X2\nM30", 3, FeedRateNotPositive},
        {"G0 X1\n%\n", 2, MisplacedPercent},
        {"(title)\n%\nG0 X1\n%\n", 2, MisplacedPercent},
        {"%(tape)\nG0 X1\n%\n", 1, UnknownWord},
        {"%\nG0 X1\n% end\nM30", 3, UnknownWord},
        {"G0 X1\nG0 X2\n\n", 2, NoProgramEnd},
        {"(only a comment)\n; and one\n\n", 2, NoProgramEnd},
        {"%\n", 1, NoProgramEnd},
    };
    // The problem kind is printed with the message so that a wrong kind can be understood from the
    // failure output.
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.program);
        const Toolpath path = ReadToolpath(c.program);
        ASSERT_FALSE(path.problems.empty());
        EXPECT_EQ(path.problems[0].line, c.line);
        EXPECT_EQ(path.problems[0].kind, c.kind) << path.problems[0].message;
        EXPECT_FALSE(path.problems[0].message.empty());
    }
}

// Right at the limits where LinuxCNC starts to refuse an arc (found by running its rs274).
TEST(ReadToolpath, ArcTolerancesMatchTheController) {
    struct Limit {
        std::string_view arc;
        bool reads;
    };
    // Pairs on either side of each limit. The end radius may be off by 0.02·√2 ≈ 0.0283, so
    // X20.028 with I10 (10.028 against 10) reads and X20.029 does not. With I10000, a difference
    // of 2.82 reads and 2.83 does not. With I1000, the same 2.82 is refused, so a bound relative
    // to the radius applies as well. In inches the absolute bound is a tenth of that. A full
    // circle needs a radius somewhere between 0.0012 and 0.0013.
    const Limit limits[] = {
        {"G1 X1 F100\nG2 X11.0025 Y0 R5", true},  // the chord 0.0025 too long for the radius
        {"G1 X1 F100\nG2 X11.0026 Y0 R5", false},
        {"F100 G3 X20.028 Y0 I10", true},  // end radius 0.028 off: within 0.02·√2
        {"F100 G3 X20.029 Y0 I10", false},
        {"F100 G3 X2002.82 Y0 I1000", false},  // within 100 × 0.02·√2, but 0.28 % of the radius
        {"F100 G3 X20002.82 Y0 I10000", true},
        {"F100 G3 X20002.83 Y0 I10000", false},
        {"G20 F100 G3 X2.0028 Y0 I1", true},  // in inches the tolerance is 0.002·√2 in
        {"G20 F100 G3 X2.0029 Y0 I1", false},
        {"F100 G3 X0 Y0 I0.0013", true},  // a full circle of radius 0.0013
        {"F100 G3 X0 Y0 I0.0012", false},
    };
    for (const Limit& limit : limits) {
        // M30 is added so that only the arc, and not a missing program end, can cause a problem.
        const Toolpath path = ReadToolpath(std::string(limit.arc) + "\nM30");
        EXPECT_EQ(path.problems.empty(), limit.reads) << limit.arc;
    }
}

// A full turn however its end is written: the same point, -0 for 0, a rounding step away after
// incremental moves, within the controller's 1e-8 of the unit, or further out on the start's
// ray; R arcs and inches alike.
TEST(ReadToolpath, FullCirclesAsTheControllerTakesThem) {
    struct Case {
        std::string_view program;
        double radius;
        Bounds bounds;
    };
    // In the second case, 75.7549 - 59.9942 lands a rounding step away from the written 15.7607,
    // yet it is still a full turn of radius 5 about (15.7607,5). In the third case, Y0.000000001
    // is within 1e-8 of the start, so the R arc is a full circle about (10,0). In the fourth case,
    // I1 in inches gives a radius of 25.4.
    const Case cases[] = {
        {"G21 G90 G17 F100\nG3 X0 Y-0 I10 J0\nM2", 10, {{0, -10, 0}, {20, 10, 0}}},
        {"G21 G90 G17 F200\nG91 G1 X75.7549\nG1 X-59.9942\nG90 G2 X15.7607 Y0 J5\nM2",
         5,
         {{0, 0, 0}, {75.7549, 10, 0}}},
        {"F100\nG2 X0 Y0.000000001 R10\nM2", 10, {{0, -10, 0}, {20, 10, 0}}},
        {"G20 F10\nG3 X0 Y-0 I1 J0\nM2", 25.4, {{0, -25.4, 0}, {50.8, 25.4, 0}}},
        // A spiral out to 10.01: a quarter of the way at the bottom, three at the top.
        {"F100\nG3 X-0.01 Y0 I10\nM2", 10, {{-0.01, -10.0025001, 0}, {20.0050001, 10.0075001, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const Toolpath path = ReadToolpath(c.program);
        EXPECT_TRUE(path.problems.empty());
        ASSERT_FALSE(path.moves.empty());
        const Move& circle = path.moves.back();
        // The sweep is compared exactly: a full turn must be exactly 2π, not merely close to it.
        EXPECT_EQ(circle.sweep, 2 * kPi);
        EXPECT_NEAR(circle.startRadius, c.radius, 1e-9);
        const ToolpathFigures figures = MeasureToolpath(path.moves);
        ASSERT_TRUE(figures.bounds);
        for (const auto& [got, expected] :
             {std::pair{figures.bounds->min, c.bounds.min}, {figures.bounds->max, c.bounds.max}}) {
            EXPECT_NEAR(got.x, expected.x, 1e-7);
            EXPECT_NEAR(got.y, expected.y, 1e-7);
            EXPECT_NEAR(got.z, expected.z, 1e-7);
        }
        // A 1% allowance covers the spiral case, which is a little longer than a circle of its
        // start radius.
        EXPECT_NEAR(MoveLength(circle), 2 * kPi * c.radius, 0.01 * c.radius);
    }
}

// An I J arc whose end lies off the start's radius, within the controller's tolerance, is a
// spiral: both radii kept, its length along the spiral, its box where the spiral reaches.
TEST(ReadToolpath, SpiralsKeepBothRadii) {
    // The first arc starts at (0,0) with centre (0.5,0) and ends at 1.02, so its end radius of
    // 0.52 is 0.02 off, within the 0.0283 allowed. The second arc starts at 1.02 with centre 1.02
    // - 0.52 = 0.5 and ends at (0,0), so its radius goes from 0.52 back to 0.5.
    const Toolpath path =
        ReadToolpath("G21 G90 G17 F100\nG3 X1.02 Y0 I0.5 J0\nG3 X0 Y0 Z-1 I-0.52 J0\nM2");
    EXPECT_TRUE(path.problems.empty());
    ASSERT_EQ(path.moves.size(), 2u);
    const Move& out = path.moves[0];
    EXPECT_NEAR(out.startRadius, 0.5, 1e-12);
    EXPECT_NEAR(out.endRadius, 0.52, 1e-12);
    EXPECT_NEAR(out.sweep, kPi, 1e-12);
    const Move& in = path.moves[1];  // back the other way over the top, sinking to Z-1
    EXPECT_NEAR(in.startRadius, 0.52, 1e-12);
    EXPECT_NEAR(in.endRadius, 0.5, 1e-12);
    EXPECT_NEAR(in.sweep, kPi, 1e-12);
    const ToolpathFigures figures = MeasureToolpath(path.moves);
    ASSERT_TRUE(figures.bounds);
    // ±0.51004 is slightly beyond 0.51, the radius halfway round. While the radius is changing, a
    // spiral's lowest and highest points are not exactly at the quarter turns.
    EXPECT_NEAR(figures.bounds->min.y, -0.51004, 1e-5);
    EXPECT_NEAR(figures.bounds->max.y, 0.51004, 1e-5);
    // The helix climbs 1 over about 1.602 of spiral.
    EXPECT_NEAR(figures.feedLength, 1.60234 + std::hypot(1.60234, 1), 1e-3);
}

// Trace. F300 gives 300. G94 with F200 on the same line keeps the new 200. A G94 on its own line
// drops the rate, so the F100 on the next line is what the third move uses. The
// ReportsWhatItCannotRead case with G94 and no F shows that a move after a lone G94 has no rate.
TEST(ReadToolpath, AFeedModeWordDropsTheFeedRate) {
    const Toolpath path =
        ReadToolpath("G21 F300\nG1 X10\nG94 F200 G1 X20\nG94\nF100\nG1 X30\nG94 G0 X0\nM2");
    EXPECT_TRUE(path.problems.empty());
    ASSERT_EQ(path.moves.size(), 4u);
    EXPECT_EQ(path.moves[0].feedRate, 300);
    EXPECT_EQ(path.moves[1].feedRate, 200);
    EXPECT_EQ(path.moves[2].feedRate, 100);
}

// Like the controller, the reader stops at the program's end: what follows is not read.
// Each move carries the path mode in force on its line, as the controller's planner takes it: a
// program starts blending without a tolerance; G64 P is in the program's units and a P below
// zero is none; a line that fails changes no mode.
TEST(ReadToolpath, MovesKeepThePathModeOfTheirLine) {
    // Trace by line. G1 blends with tolerance 0. G61 gives exact path and G61.1 gives exact stop.
    // P0.05 gives 0.05. P0.01 under G20 becomes 0.254 mm. P-1 gives a tolerance of 0. The lines
    // with Q7 and P1 fail and make no move, so X7 keeps the blend with tolerance 0 from the G64
    // P-1 line.
    const Toolpath read = ReadToolpath(
        "G1 X1 F100\nG61 X2\nG61.1 X3\nG64 P0.05 X4\nG20 G64 P0.01 X0.2\nG21 G64 P-1 X5\n"
        "G61 X6 Q7\nG61.1 X6 P1\nX7\nM2");
    struct Expected {
        PathMode mode;
        double tolerance;
    };
    const Expected expected[] = {{PathMode::Blend, 0},     {PathMode::ExactPath, 0},
                                 {PathMode::ExactStop, 0}, {PathMode::Blend, 0.05},
                                 {PathMode::Blend, 0.254}, {PathMode::Blend, 0},
                                 {PathMode::Blend, 0}};
    ASSERT_EQ(read.moves.size(), std::size(expected));
    // P and Q belong to G64 alone.
    ASSERT_EQ(read.problems.size(), 2u);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(read.moves[i].pathMode, expected[i].mode) << "move " << i;
        // Tolerances are compared as floats, so 0.254 converted from inches needs to match only to
        // float precision.
        EXPECT_FLOAT_EQ(read.moves[i].blendTolerance, static_cast<float>(expected[i].tolerance))
            << "move " << i;
    }
}

TEST(ReadToolpath, NothingAfterTheEndIsRead) {
    // The text after M30 would fail on its own (Q5, #1). In the second program a closing percent
    // ends reading before the second G0. In the third, M2 ends it.
    for (std::string_view program : {"G0 X1\nM30\n\n(comment)\n%\nG0 X2\nQ5 #1",
                                     "%\nG0 X1\n%\nG0 X2\n%\n", "G0 X1\nM2\n%\nG0 X2"}) {
        const Toolpath path = ReadToolpath(program);
        EXPECT_TRUE(path.problems.empty()) << program;
        EXPECT_EQ(path.moves.size(), 1u) << program;
    }
}

TEST(ReadToolpath, ALineWithAProblemChangesNothing) {
    const Toolpath path = ReadToolpath("G1 X1 F100\nG91 G0 X1 Q1 F5\nX5\nM30");
    ASSERT_EQ(path.problems.size(), 1u);
    ASSERT_EQ(path.moves.size(), 2u);
    EXPECT_EQ(path.moves[1].kind, MoveKind::Feed);
    EXPECT_EQ(path.moves[1].end.x, 5);
    EXPECT_EQ(path.moves[1].feedRate, 100);
}

TEST(ReadToolpath, EmptyAndBlankProgramsHaveNothingToSay) {
    // Paired percent marks around nothing count as empty. ReportsWhatItCannotRead shows that a
    // single "%" line, or a text with only comments, does report a missing end.
    for (std::string_view program : {"", "\n", " \t\r\n\r\n", "%\n%", "\n%\n\n%\n"}) {
        const Toolpath path = ReadToolpath(program);
        EXPECT_TRUE(path.moves.empty()) << program;
        EXPECT_TRUE(path.problems.empty()) << program;
    }
}

// A canned cycle runs its own moves in exact path, whatever the program's mode; a rise to R
// before its first hole, and the moves after it, keep the program's mode.
TEST(ReadToolpath, CannedCyclesRunInExactPath) {
    // The program's blend tolerance of 0.1 appears on the blended moves and 0 on the exact-path
    // ones. Of the six moves, the first is G0 Z0 and the last is G80 G0 X0.
    const Toolpath read = ReadToolpath("G21 G64 P0.1 G0 Z0\nG81 X1 R1 Z-1 F100\nG80 G0 X0\nM2");
    ASSERT_TRUE(read.problems.empty());
    const PathMode expected[] = {PathMode::Blend,     PathMode::Blend,     PathMode::ExactPath,
                                 PathMode::ExactPath, PathMode::ExactPath, PathMode::Blend};
    ASSERT_EQ(read.moves.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(read.moves[i].pathMode, expected[i]) << "move " << i;
        EXPECT_EQ(read.moves[i].blendTolerance, expected[i] == PathMode::Blend ? 0.1f : 0.0f)
            << "move " << i;
    }
}

// The room made for moves is bounded: blank lines, which move nothing, cost no memory for moves.
TEST(ReadToolpath, ALongTextWithoutMovesTakesLittleMemory) {
    // 50 million characters with a newline every 80 make 625000 blank lines. The bound is on
    // capacity times sizeof(Move), so it holds whatever size a Move has.
    std::string blanks(50'000'000, ' ');
    for (std::size_t at = 79; at < blanks.size(); at += 80) blanks[at] = '\n';
    const Toolpath path = ReadToolpath(blanks);
    EXPECT_TRUE(path.moves.empty());
    EXPECT_LE(path.moves.capacity() * sizeof(Move), 16'000'000u);
}

TEST(ToolpathGeometry, SweepsAndLengths) {
    // The moves in turn: a half circle of radius 5 has sweep π and length 5π. G3 I5 ends where it
    // starts, so it is a full turn. The helix drops 2 over a 5π half circle. The last line goes
    // from (10,0) to (13,4), a 3-4-5 triangle.
    const Toolpath path =
        ReadToolpath("G1 X10 F100\nG2 X20 R5\nG3 X20 Y0 I5\nG2 X10 Y0 Z-2 R5\nG1 X13 Y4 Z-2\nM30");
    ASSERT_EQ(path.moves.size(), 5u);
    EXPECT_NEAR(path.moves[1].sweep, kPi, 1e-12);
    EXPECT_NEAR(MoveLength(path.moves[1]), 5 * kPi, 1e-12);
    EXPECT_NEAR(path.moves[2].sweep, 2 * kPi, 1e-12);
    EXPECT_NEAR(MoveLength(path.moves[3]), std::hypot(5 * kPi, 2), 1e-12);
    EXPECT_EQ(path.moves[4].sweep, 0);
    EXPECT_NEAR(MoveLength(path.moves[4]), 5, 1e-12);
}

TEST(MeasureToolpath, SquareReferenceProgram) {
    const ToolpathFigures figures = MeasureToolpath(ReadToolpath(kSquareReferenceProgram).moves);
    EXPECT_EQ(figures.plunges, 2u);
    EXPECT_EQ(figures.deepestZ, -1);
    ASSERT_TRUE(figures.bounds);
    ExpectNear(figures.bounds->min, {0, 0, -1}, "min");
    ExpectNear(figures.bounds->max, {106, 66, 15}, "max");
    EXPECT_NEAR(figures.feedLength, 694, 1e-9);
    EXPECT_NEAR(figures.rapidLength, 21, 1e-9);
    // 3.47 minutes matches 694 mm divided by 200.
    EXPECT_NEAR(figures.machiningMinutes, 3.47, 1e-12);
}

TEST(MeasureToolpath, ArcReferenceProgram) {
    // Per pass 2 × 40 + 2 × 80 straight and four quarter circles of radius 13; rapids 5 up,
    // 13 to the start, 6 up from the bottom, 13 home and 10 up.
    const ToolpathFigures figures = MeasureToolpath(ReadToolpath(kArcReferenceProgram).moves);
    EXPECT_EQ(figures.plunges, 2u);
    EXPECT_EQ(figures.deepestZ, -1);
    ASSERT_TRUE(figures.bounds);
    ExpectNear(figures.bounds->min, {0, 0, -1}, "min");
    ExpectNear(figures.bounds->max, {106, 66, 15}, "max");
    // 26π is four quarter circles of radius 13, making one full turn of 2π·13 per pass.
    const double feed = 5.5 + 0.5 + 2 * (240 + 26 * kPi);
    EXPECT_NEAR(figures.feedLength, feed, 1e-9);
    EXPECT_NEAR(figures.rapidLength, 47, 1e-9);
    EXPECT_NEAR(figures.machiningMinutes, feed / 200, 1e-12);
}

// Loops and calls that never end stop with a problem on the line where they go round, within
// the budget canned cycles have, however they are written; the moves made before stay.
TEST(ReadToolpath, RunawayLoopsAndRecursionEndWithAProblem) {
    struct Case {
        const char* program;
        std::size_t line;
        const char* problem;
    };
    const Case cases[] = {
        {"o1 while [1]\no1 endwhile\nM2\n", 1, "循环执行的行太多，可能是死循环"},
        {"o1 do\nG0 X1\nG0 X2\no1 while [1]\nM2\n", 1, "循环执行的行太多，可能是死循环"},
        {"#1=1\no1 repeat [#1]\n#1=[#1+1]\no1 endrepeat\no2 while [#1 GT 0]\n"
         "o2 continue\no2 endwhile\nM2\n",
         5, "循环执行的行太多，可能是死循环"},
        {"o1 repeat [1000000000]\nG0 X1\no1 endrepeat\nM2\n", 1, "循环执行的行太多，可能是死循环"},
        {"o1 sub\nG0 X1\no1 call\no1 endsub\no1 call\nM2\n", 3, "子程序调用太深，可能是无穷递归"},
        {"M98 P1\nM2\nO1\nM98 P1\nM99\n", 4, "子程序调用太深，可能是无穷递归"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const Toolpath path = ReadToolpath(c.program);
        ASSERT_FALSE(path.problems.empty());
        EXPECT_EQ(path.problems[0].line, c.line);
        EXPECT_EQ(path.problems[0].message, c.problem);
        // Even a repeat of a billion passes stops at about a million moves, with a little room for
        // the moves made before the loop.
        EXPECT_LE(path.moves.size(), 1'000'100u);
    }
}

TEST(MeasureToolpath, ArcsCountByTheirTrueExtentAndRatesApplyPerMove) {
    // A clockwise half circle over the top, then a counter-clockwise one under the axis; the
    // second runs at twice the rate.
    const ToolpathFigures figures =
        MeasureToolpath(ReadToolpath("G1 X10 F100\nG2 X20 R5\nG3 X30 R5 F200\nM30").moves);
    ASSERT_TRUE(figures.bounds);
    ExpectNear(figures.bounds->min, {0, -5, 0}, "min");
    ExpectNear(figures.bounds->max, {30, 5, 0}, "max");
    EXPECT_EQ(figures.plunges, 0u);
    EXPECT_EQ(figures.deepestZ, 0);
    EXPECT_NEAR(figures.machiningMinutes, (10 + 5 * kPi) / 100 + 5 * kPi / 200, 1e-12);
}

TEST(MeasureToolpath, NoMovesNoFigures) {
    // With no moves, bounds and deepestZ are empty optionals, and every sum is 0.
    const ToolpathFigures figures = MeasureToolpath({});
    EXPECT_FALSE(figures.bounds);
    EXPECT_FALSE(figures.deepestZ);
    EXPECT_EQ(figures.feedLength + figures.rapidLength + figures.machiningMinutes, 0);
}

TEST(FigureLines, ContractExample) {
    const ToolpathFigures figures = MeasureToolpath(ReadToolpath(kSquareReferenceProgram).moves);
    std::string text;
    for (const FigureLine& line : FigureLines(figures)) text += line.Joined() + "\n";
    // Machining time is 3.47 minutes (208.2 s) of feed plus 0.6 s of rapids, which makes 208.8 s,
    // shown as 3 minutes 28.8 seconds.
    EXPECT_EQ(text,
              "下刀次数：2\n最深 Z：-1 mm\nX 范围：0 至 106 mm\nY 范围：0 至 66 mm\n"
              "Z 范围：-1 至 15 mm\n进给长度：694 mm\n快移长度：21 mm\n进给时间：3.47 分钟\n"
              "快移时间：0.6 秒\n加工时间：3 分 28.8 秒\n机床：默认（快移 5000 mm/min，加速度 500 "
              "mm/s²）\n刀具表：未给出（刀长、刀径都按 0）\n");
    EXPECT_EQ(ProblemsLine(0), "问题：无");
    EXPECT_EQ(ProblemsLine(2), "问题：2 个");
}

TEST(FigureLines, AProgramWithoutMovesHasNoneOfThem) {
    std::string text;
    for (const FigureLine& line : FigureLines(MeasureToolpath({}))) text += line.Joined() + "\n";
    // Ranges and depth show a none-text instead of numbers. The feed time is printed without a
    // tenth, but the seconds always carry one.
    EXPECT_EQ(
        text,
        "下刀次数：0\n最深 Z：无\nX 范围：无\nY 范围：无\nZ 范围：无\n进给长度：0 mm\n"
        "快移长度：0 mm\n进给时间：0 分钟\n快移时间：0.0 秒\n加工时间：0.0 秒\n"
        "机床：默认（快移 5000 mm/min，加速度 500 mm/s²）\n刀具表：未给出（刀长、刀径都按 0）\n");
}

// Hours and minutes only where they are not zero; the seconds always with their tenth, rounded
// before the split so that no "60.0" shows.
TEST(FigureLines, DurationsReadAsAClock) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{6573.24, "1 小时 49 分 33.2"},
                 {15.96, "16.0"},
                 {3600.04, "1 小时 0.0"},
                 {59.96, "1 分 0.0"},
                 {0, "0.0"},
                 {0.04, "0.0"},
                 {7199.95, "2 小时 0.0"},
                 {3660, "1 小时 1 分 0.0"}};
    for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(FigureLines, LengthsReadAsAnOperatorWritesThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{3.4700001, "3.47"}, {106, "106"},
                 {-0.5, "-0.5"},      {-0.0001, "0"},
                 {2.0004, "2"},       {3221819.09, "3221819.09"},
                 {0.0005, "0.001"},   {-1234.5678, "-1234.568"}};
    for (const auto& c : cases) EXPECT_EQ(LengthText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace gcode

namespace {

TEST(ReadToolpath, AWatchedReadingTellsHowFarItCameAndStopsWhenAsked) {
    std::string program;
    // 10000 feed lines plus M30 make 10001 lines, each feed making one move.
    for (int i = 0; i < 10000; ++i) program += "G1 X" + std::to_string(i % 7) + " F100\n";
    program += "M30\n";
    const gcode::Toolpath plain = gcode::ReadToolpath(program);

    gcode::ReadingWatch watch;
    const gcode::Toolpath watched = gcode::ReadToolpath(program, {}, watch);
    EXPECT_EQ(watched.moves.size(), plain.moves.size());
    EXPECT_TRUE(watched.problems.empty());
    EXPECT_EQ(watch.linesRead, 8192u);  // the last multiple of kWatchedLines passed

    std::stop_source stop;
    gcode::ReadingWatch stopped{.stop = stop.get_token()};
    // The stop is requested before reading starts. The test expects reading to stop at line
    // kWatchedLines, with only the kWatchedLines - 1 moves before it kept, and linesRead equal to
    // kWatchedLines.
    stop.request_stop();
    const gcode::Toolpath partial = gcode::ReadToolpath(program, {}, stopped);
    EXPECT_EQ(partial.moves.size(), gcode::ReadingWatch::kWatchedLines - 1);
    EXPECT_EQ(stopped.linesRead, gcode::ReadingWatch::kWatchedLines);
}

}  // namespace

namespace {

TEST(ReadToolpath, RecordsTheModesOfEachMoveAsChanges) {
    using Compensation = gcode::MoveModes::Compensation;
    // After G20 G91 X1, X is 20 + 25.4 = 45.4. G2 X35.4 I-5 K0 in the ZX plane then makes a half
    // circle of radius 5 about X40.4.
    const gcode::Toolpath path = gcode::ReadToolpath(
        "G21 G90 G17 F100\n"
        "G1 X10\n"          // move 0: the first modes
        "G1 X20\n"          // move 1: unchanged, no new entry
        "G20 G91 G55 X1\n"  // move 2: inches, incremental, G55
        "T1 M6\n"
        "G21 G90 G18 G2 X35.4 Z0 I-5 K0\n"  // move 3: tool 1, ZX plane
        "M30\n");
    ASSERT_TRUE(path.problems.empty()) << path.problems[0].message;
    ASSERT_EQ(path.moves.size(), 4u);
    // Only moves whose modes differ from the move before add an entry, so move 1 adds none and
    // four moves give three changes.
    ASSERT_EQ(path.modeChanges.size(), 3u);
    const struct {
        std::size_t move;
        gcode::MoveModes modes;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {.incremental = true, .inches = true, .workOffset = 1}},
        {3, {.plane = gcode::Plane::ZX, .workOffset = 1, .tool = 1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(gcode::ModesOfMove(path, c.move) == c.modes) << "move " << c.move;
    }
    const gcode::Toolpath compensated = gcode::ReadToolpath(
        "T1 M6\nG0 X0 Y0\nG41 G1 X10 Y0 F100\nG1 X10 Y10\nG40 G1 X20 Y20\nM30\n");
    ASSERT_TRUE(compensated.problems.empty()) << compensated.problems[0].message;
    // The G0 before G41 is uncompensated. The first move on the G41 line already carries Left.
    EXPECT_EQ(gcode::ModesOfMove(compensated, 0).compensation, Compensation::Off);
    EXPECT_EQ(gcode::ModesOfMove(compensated, 1).compensation, Compensation::Left);
}

}  // namespace
