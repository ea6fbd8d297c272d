// What an operator checks on a program before it reaches the machine, measured from its moves:
// passes, depth, extent, path lengths and machining time. Pure; linear in the number of moves.
//
// Takes moves as ReadToolpath gives them (mm, mm/min). Gives lengths in mm and the time in
// minutes. Rapids count as a length only: the rate a rapid runs at belongs to the machine, not
// the program; a dwell counts as time only. Never fails; no moves give zero figures and no bounds.
//
// For the program that mills a 100 × 60 rectangle with a 6 mm tool in two passes of 0.5 mm at
// F200, square corners (header G00 X0 Y0, G00 Z5, return to X0 Y0, footer Z5, X0 Y0, Z15):
//   plunges 2, deepest Z -1, bounds (0, 0, -1) to (106, 66, 15),
//   feed length 694 (5.5 + 0.5 down, 2 × 344 around), rapid length 21 (5 + 6 + 10),
//   machining time 694 / 200 = 3.47 minutes; on the default machine 3 min 28.8 s as it runs,
//   0.6 s of it in rapids.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gcode/reader/toolpath.h"
#include "gcode/timing/cycle_time.h"
#include "gcode/timing/machine.h"

namespace gcode {

struct ToolpathFigures {
    // Straight feeds that end lower than they start (by more than 1e-9 mm, the rounding of
    // an offset path): each depth pass begins with one.
    std::size_t plunges = 0;
    // The lowest Z at which the tool feeds, arcs across Z at the bottom of their curve; none
    // when nothing feeds.
    std::optional<double> deepestZ;
    // Everywhere the tool centre goes, rapids included, arcs, spirals and helices as far as
    // they reach.
    std::optional<Bounds> bounds;
    double feedLength = 0;        // straight feeds and arcs, spirals and helices along their path
    double rapidLength = 0;       // rapids
    double machiningMinutes = 0;  // each feed and arc at its own feed rate, and the dwells
    // As the machine runs the program (timing/cycle_time.h): the whole and the rapids, seconds.
    double cycleSeconds = 0;
    double rapidSeconds = 0;
    std::string machine;  // the machine's name
    // Moves that also turn a rotary axis (A B C): the figures and the drawing show their X Y Z
    // only.
    std::size_t rotaryMoves = 0;
    // The tool table the program was read with, as named; empty when none was given and every
    // tool's length and diameter was 0.
    std::string toolTable;
    // The lines that turned cutter radius compensation on with a diameter of 0: drawn there as
    // programmed, not beside it.
    std::vector<std::size_t> compensationWithoutDiameter;
};

ToolpathFigures MeasureToolpath(std::span<const Move> moves,
                                const Machine& machine = DefaultMachine());
// The same, with the moves' cycle time on that machine already estimated.
ToolpathFigures MeasureToolpath(std::span<const Move> moves, const Machine& machine,
                                const CycleTime& time);

// Adds to `figures` what the reading `path` made of the tools: the table it was read with and
// where cutter radius compensation was drawn with a diameter of 0.
void NoteTools(ToolpathFigures& figures, const Toolpath& path, const ToolTable& tools);

}  // namespace gcode
