// Reads a G-code program text into the tool moves it commands and the problems that keep a
// line from being understood. Pure: no state, no I/O, no locale; any bytes read in time linear
// in their length, without a crash.
//
// It takes what this program writes and what an operator plausibly types: an O-number line, "%"
// lines, blank lines, CR LF or LF, comments in parentheses and after ";", N line numbers, upper
// or lower case, blanks anywhere between words (and inside numbers, as controllers allow), modal
// G0/G00 rapid, G1/G01 feed, G2/G02 and G3/G03 arcs in the XY plane (radius R of either sign,
// or centre offsets I J from the start point), G17, G20/G21, G54 to G59, G90/G91, G94, F, S,
// M3/M03, M5/M05, M2/M02, M30; X Y Z on any motion line. Every length it gives is in mm and
// every feed rate in mm/min, whatever G20/G21 says; an F word counts in the units in force
// before its line, as the controller takes it, and keeps its speed when they change. G94 leaves
// no feed rate until the next F, as on the controller. Every number of every move is finite.
// Work offsets are taken as zero, so coordinates are those the program writes; the tool starts
// at (0, 0, 0).
//
// A line with a problem is skipped whole: it adds no move and changes no modal state. Each line
// has at most one problem (its first; the last line may add the missing end), and reading stops
// after the first line that follows the end of the program (M2, M30, or a "%" line that closes the
// "%" the program opened with; a "%" anywhere else is a problem). Text that holds anything but
// blanks needs that end. Arcs follow the LinuxCNC interpreter and its motion planner: the same
// tolerances, the same full circles (arc_geometry.h), and an I J arc whose end lies a little off
// the start's radius is the spiral it cuts; so a program that reads without problems runs there
// move for move.
//
//   ReadToolpath("G01 X10 F100\nG02 X20 R5\nM30")
//     -> feed      (0,0,0) -> (10,0,0) at 100 mm/min, line 1
//        clockwise (10,0,0) -> (20,0,0) about (15,0), radius 5, half a turn, at 100 mm/min,
//        line 2; no problems
//   ReadToolpath("G01 X10 F100\nG02 X30 R5\nM30")
//     -> the feed alone, and on line 2 the problem "圆弧半径 5 到不了终点"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/move.h"

namespace gcode {

enum class ProblemKind {
    UnknownWord,          // a letter, code or character this reader does not take here
    Unsupported,          // a feature of the controller's language this reader does not take:
                          // variables, expressions, subroutines, cutter compensation, probing
    RepeatedWord,         // a letter twice, or two codes of one modal group, in one line
    BadNumber,            // a letter without a readable number, a negative F or S, or a
                          // point, arc or feed rate out of the range of a double
    NoMotionMode,         // coordinates before any G0 to G3
    MissingEndPoint,      // a motion code, or arc words, without X, Y or Z
    ArcWithoutRadius,     // an arc with neither R nor I J, or with both
    ArcUnreachable,       // R cannot reach the end point, or I J is not equally far from both ends
    FeedRateNotPositive,  // a feed or arc move while the feed rate is 0
    UnclosedComment,      // "(" without ")" on its line
    AfterProgramEnd,      // words after M2, M30 or the closing "%"
    NoProgramEnd,         // words, but no M2, M30 or closing "%"
};

struct Problem {
    std::size_t line = 0;  // 1-based
    ProblemKind kind = ProblemKind::UnknownWord;
    std::string message;  // short, Simplified Chinese, UTF-8 (not the code page of Text)
};

struct Toolpath {
    std::vector<Move> moves;        // in program order
    std::vector<Problem> problems;  // in line order
};

// A tool's length in mm, as the controller's tool table gives it.
struct ToolLength {
    int tool = 0;
    double length = 0;
};

// The tools LinuxCNC's interpreter knows when no tool table is given: T1 to T3.
inline constexpr ToolLength kControllerTools[] = {
    {1, 0.511 * 25.4}, {2, 0.1 * 25.4}, {3, 1.273 * 25.4}};

Toolpath ReadToolpath(std::string_view program,
                      std::span<const ToolLength> tools = kControllerTools);

}  // namespace gcode
