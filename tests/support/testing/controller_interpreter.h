// Test support: runs a program text through LinuxCNC's standalone interpreter (rs274 -g, its
// path built in as CONTROLLER_INTERPRETER) in a process of its own, and gives what it made of
// it: its exit code, the moves of its canonical output and the line it refused.
//
// Takes any program text; writes it to a fresh temporary folder, which it removes again, and
// which is also the controller's home, so that runs in parallel stay apart. A controller that
// cannot be started, or dies of a signal, gives exit code -1.
//
// rs274 prints every number with 4 decimals in the units the program is in at that point;
// the moves come converted to mm and mm/min, as the controller's motion planner takes them: a
// feed rate in the units in force when the controller set it, which for "G20 F10" is before the
// G20 on that line, times the spindle speed in feed per revolution. Arcs come in their plane,
// dwells as moves of their own, probing moves as feeds to their end, a rigid tap as a feed there
// and back. It runs with the tool table text given (rs274 -t), or without one with a table of T1
// to T1000 of length and diameter 0, as the reader takes no table.
//
//   RunControllerInterpreter("G21 G1 X25.4 F100\nG20 G2 X2 Y0 R0.5\nM30")
//     -> exitCode 0, programEnded, refusedLine "",
//        moves {Feed, end (25.4, 0, 0), 100 mm/min, 1 mm per unit},
//              {ArcClockwise, end (50.8, 0, 0), centre (38.1, 0), 100 mm/min, 25.4 mm per unit}
//   RunControllerInterpreter("G1 X1 F100\nG1 X2 Q5\nM30")
//     -> exitCode 1, refusedLine "G1 X2 Q5", moves {Feed, end (1, 0, 0), 100 mm/min, ...}
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/reader/toolpath.h"

struct ControllerMove {
    gcode::MoveKind kind = gcode::MoveKind::Rapid;
    gcode::Plane plane = gcode::Plane::XY;  // arcs only
    int turns = 1;                          // arcs only: the circles begun
    double seconds = 0;                     // dwells only
    gcode::Point end;                       // mm
    gcode::Point centre;                    // arcs only: in the arc's plane, mm
    double feedRate = 0;                    // mm/min; 0 for rapids
    double millimetresPerUnit = 1;          // the units the controller printed this move in
};

struct ControllerRun {
    int exitCode = -1;
    std::vector<ControllerMove> moves;  // in program order, up to where it stopped
    bool programEnded = false;          // it reached PROGRAM_END
    std::string refusedLine;            // the line it stopped at, as it echoes it; "" if none
};

// Where the controller finds the files of the subroutines a program calls: the folder it runs
// in, a fresh one by default, and files written into that fresh one (name, text).
struct SubroutineFolder {
    std::filesystem::path folder;
    std::map<std::string, std::string> files;
};

ControllerRun RunControllerInterpreter(std::string_view program, std::string_view toolTable = "",
                                       const SubroutineFolder& subroutines = {});

// The reader's way to the same files: those of a SubroutineFolder, from its folder or as given.
gcode::SubroutineFiles FilesOf(const SubroutineFolder& subroutines);

// Where the reader's reading of a program differs from the controller's run of it, as a
// sentence for a person; "" when they agree: where the controller runs the program, the reader
// finds no problem and the same moves; where it refuses one, the reader's first problem is on
// the line it stopped at, and the moves before it agree. Coordinates agree within half a unit
// of rs274's fourth decimal; each arc's turn is checked against the motion planner's rule.
// With cutter radius compensation on, the controller drops the moves it holds back for the
// next corner when it stops at an error: the reader's moves may run on past its own there.
std::string FirstDifference(std::string_view program, const gcode::Toolpath& reading,
                            const ControllerRun& run);

// A tool table's text as the controller takes it, in inches, the unit of the interpreter run
// without a machine; no table for "". A text it cannot read throws std::runtime_error.
gcode::ToolTable ControllerToolTable(std::string_view text);

// The tools the controller's simulator has, as a tool table's text: T1 to T3 with their
// lengths and diameters (T1 12.979 mm long and 3.175 mm across).
inline constexpr std::string_view kSimulatorTools =
    "T1 P1 Z0.511 D0.125\nT2 P2 Z0.1 D0.0625\nT3 P3 Z1.273 D0.201\n";
