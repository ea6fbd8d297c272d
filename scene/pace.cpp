#include "scene/pace.h"

#include <cmath>

#include "gcode/geometry/arc_geometry.h"
#include "scene/toolpath_scene.h"

namespace scene {

namespace {

// The seconds the program asks for the move: its length at its feed, a rapid at the rapid rate;
// a dwell, or a feed without a rate, as long as it takes.
double Programmed(const gcode::Move& move, double seconds, const gcode::Machine& machine) {
    if (move.kind == gcode::MoveKind::Dwell) return seconds;
    const double rate =
        move.kind == gcode::MoveKind::Rapid ? machine.rapidVelocity : move.feedRate / 60;
    return rate > 0 ? gcode::MoveLength(move) / rate : seconds;
}

// The pace to a twentieth, which stretches in a row share.
long Step(double programmed, double seconds) {
    return seconds > 0 ? std::lround(20 * programmed / seconds) : 20;
}

}  // namespace

std::vector<PaceStretch> PaceAlongPath(std::span<const gcode::Move> moves,
                                       std::span<const double> moveSeconds,
                                       const gcode::Machine& machine) {
    std::vector<PaceStretch> stretches;
    double distance = 0;
    for (std::size_t i = 0; i < moves.size() && i < moveSeconds.size(); ++i) {
        const double seconds = moveSeconds[i];
        const double programmed = Programmed(moves[i], seconds, machine);
        const double along = LengthInXY(moves[i]);
        if (!stretches.empty() &&
            (along == 0 || Step(programmed, seconds) ==
                               Step(stretches.back().programmed, stretches.back().seconds))) {
            stretches.back().to += along;
            stretches.back().programmed += programmed;
            stretches.back().seconds += seconds;
        } else {
            stretches.push_back({distance, distance + along, programmed, seconds});
        }
        distance += along;
    }
    return stretches;
}

}  // namespace scene
