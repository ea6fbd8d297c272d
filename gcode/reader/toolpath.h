// Reads a G-code program text into the tool moves it commands and the problems that keep a
// line from being understood, as LinuxCNC's interpreter reads it: the same moves, the same
// refusals, so that a program that reads without problems runs there move for move. Pure: no
// state, no I/O, no locale; any bytes read in time linear in their length, without a crash.
//
// It reads in three stages (program_lexer.h, block.h, interpreter.h) what CAM systems and
// operators write: "%" and O-number lines, comments, N numbers, blanks anywhere, upper or lower
// case; G0 to G3 with arcs in the XY, ZX and YZ planes (R, I J K, P turns), full circles and
// spirals as the controller's motion planner cuts them (arc_geometry.h); polar coordinates
// @ ^ in the XY plane (polar_coordinates.h); cutter radius compensation G40, G41/G42 with D
// from the tool table and G41.1/G42.1 with D the diameter (cutter_compensation.h); G4, G17 to
// G19, G20/G21, G28/G30 and their stores, G43/G43.1/G49, G53, G54 to G59.3, G61/G64, G7/G8,
// G73 and G81 to G89 in every plane with G98/G99 and L, G80, G90/G91, G90.1/G91.1, G92 to G92.3,
// G10 L2/L20, G93/G94/G95, G97; M0 to M9, M30, M48 to M53, M60, M61; F, S, T, H, D; A B C (counted,
// not drawn); parameters and expressions (expression.h), O-word subroutines and loops and
// M98/M99 (program_flow.h). Whatever else the controller takes is a problem that names the
// feature ("不支持：螺纹切削循环 G76", "不支持：样条曲线 G5" ...).
//
// Every length it gives is in mm and every feed rate in mm/min, whatever G20/G21 and the feed
// mode say; an F word counts in the units in force before its line, as the controller takes
// it, and a feed mode word (G93, G94, G95) leaves no feed rate until the next F. Coordinates
// are the program's own, as the controller prints them: it starts with every offset and stored
// position at zero, the tool at (0, 0, 0), and the tool lengths and diameters of the table given
// (tool.h; without one, every tool of length and diameter 0). Every number of every move is
// finite.
//
// A line with a problem is skipped whole: it adds no move and changes no modal state; only a
// concave corner under cutter radius compensation moves the end of the moves before it. Each line
// has at most one problem (its first, the first time a loop runs it; the last line may add the
// missing end). Reading stops at the end of the program, M2, M30, or a "%" line that closes the
// "%" the first line opened; a "%" anywhere else is a problem, and text that holds anything but
// blanks needs that end. Lines run in the order the program's subroutines and loops take
// (program_flow.h); what a subroutine's file does is shown on the line that called it.
//
//   ReadToolpath("G01 X10 F100\nG02 X20 R5\nM30")
//     -> feed      (0,0,0) -> (10,0,0) at 100 mm/min, line 1
//        clockwise (10,0,0) -> (20,0,0) about (15,0), radius 5, half a turn, at 100 mm/min,
//        line 2; no problems
//   ReadToolpath("G01 X10 F100\nG02 X30 R5\nM30")
//     -> the feed alone, and on line 2 the problem "圆弧半径 5 到不了终点"
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "gcode/geometry/move.h"
#include "gcode/reader/move_modes.h"
#include "gcode/reader/problem.h"
#include "gcode/reader/tool.h"

namespace gcode {

struct Toolpath {
    std::vector<Move> moves;              // in program order
    std::vector<Problem> problems;        // in the order they were met
    std::vector<ModeChange> modeChanges;  // by first move; the first from move 0 when any moves
    // The lines that turned cutter radius compensation on with a diameter of 0, drawn as
    // programmed (Interpreter::CompensationWithoutDiameter).
    std::vector<std::size_t> compensationWithoutDiameter;
};

// The modes of move `index` (the first modes when there is no change recorded before it).
MoveModes ModesOfMove(const Toolpath& path, std::size_t index);

// The text of a subroutine's file by its name ("pocket.ngc" for o<pocket> call), for the calls
// of subroutines the program does not hold itself; none where there is no such file.
using SubroutineFiles = std::function<std::optional<std::string>(std::string_view fileName)>;

Toolpath ReadToolpath(std::string_view program, const ToolTable& tools = {},
                      const SubroutineFiles& files = {});

// How a reading on another thread is followed and stopped: every kWatchedLines lines the reader
// stores how many lines it has passed, and once a stop is requested it ends there and gives
// what it has (which the caller, having stopped it, throws away).
struct ReadingWatch {
    static constexpr std::size_t kWatchedLines = 4096;
    std::stop_token stop;
    std::atomic<std::size_t> linesRead{0};
};
Toolpath ReadToolpath(std::string_view program, const ToolTable& tools, ReadingWatch& watch,
                      const SubroutineFiles& files = {});

}  // namespace gcode
