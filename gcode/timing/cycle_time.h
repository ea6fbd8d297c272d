// How long a program takes on a machine, as the controller's trajectory planner runs it: each
// move's speed rises and falls at the acceleration the axes allow along it, up to its feed rate
// (or the rapid rate) as far as each axis's velocity allows; an arc is held to the speed whose
// centripetal acceleration the axes bear; a move so short that the planner would pass it within
// a servo cycle is slowed to last one; the move's path mode decides the corners: exact stop
// (G61.1) stops after every move, exact path (G61) at every corner that is not tangent, and
// blending (G64) rounds a corner by an arc within its tolerance (G64 P, and never more than a
// quarter of either move's length) and keeps the speed that arc allows, or overlaps the two
// moves at half their acceleration where that passes the corner faster; straight feeds that
// keep within G64 Q (or P) of one line run as that line; a rapid and a feed never blend. The
// planner looks ahead a bounded number of moves and must always be able to stop at the last
// one it has seen. Dwells take their time. Pure; linear in the number of moves.
//
// Takes moves as ReadToolpath gives them (mm, mm/min) and the machine (machine.h). Gives
// seconds: the whole, the part spent in rapids, and each move's share, where a rounded corner
// belongs to the move it leaves and moves run as one line share its time by their lengths.
//
//   On DefaultMachine() (5000 mm/min rapids, 500 mm/s², 1 ms):
//   "G61.1 G1 X100 F3000 G0 X0" -> 3.467 s: the feed 2.1 s (0.1 s up to 50 mm/s, 1.9 s at it,
//   0.1 s down), the rapid 1.367 s (0.167 s up to 83.3 mm/s, 1.033 s at it, 0.167 s down)
#pragma once

#include <span>
#include <vector>

#include "gcode/geometry/move.h"
#include "gcode/timing/machine.h"

namespace gcode {

struct CycleTime {
    double seconds = 0;
    double rapidSeconds = 0;
    std::vector<double> moveSeconds;  // one for each move, in program order
};

CycleTime EstimateCycleTime(std::span<const Move> moves, const Machine& machine);

}  // namespace gcode
