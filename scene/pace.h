// Where the time goes along the path, for the side view: stretches of the distance travelled in
// XY (the side view's axis), each with the seconds the program asks for there (each move's
// length at its programmed feed, rapids at the machine's rapid rate) and the seconds the
// machine takes (the cycle time's share of each move). Their ratio is the pace: 1 where the
// machine holds the programmed feed, less where acceleration, corners and short moves slow it.
// Moves in a row at the same pace, to a twentieth, share one stretch, so a long program of even
// passes gives few; a move that goes nowhere in XY (a plunge, a dwell) adds its time to the
// stretch it stands in. Pure.
//
//   "G61.1 G1 X100 F3000" on DefaultMachine(): one stretch from 0 to 100 mm, programmed 2 s,
//   taken 2.1 s (0.1 s more to speed up and slow down at 500 mm/s²): pace 0.952, which
//   PaceColour (colour.h) shows green.
#pragma once

#include <span>
#include <vector>

#include "gcode/geometry/move.h"
#include "gcode/timing/machine.h"

namespace scene {

struct PaceStretch {
    double from = 0;  // mm travelled in XY
    double to = 0;
    double programmed = 0;  // s
    double seconds = 0;     // s
};

// `moveSeconds` holds each move's seconds, as the cycle time gives them.
std::vector<PaceStretch> PaceAlongPath(std::span<const gcode::Move> moves,
                                       std::span<const double> moveSeconds,
                                       const gcode::Machine& machine);

}  // namespace scene
