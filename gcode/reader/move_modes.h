// The modes in force when a move is made that change what its line's numbers mean, as the
// reader records them beside the moves (Toolpath::modeChanges), so that the preview can say
// what a move's line meant: G90 or G91, G20 or G21, the plane, the work offset, the tool and
// cutter radius compensation. Plain values; a change costs a few bytes, a move nothing.
//   "G91 G20 G55 G1 X1" -> {incremental, inches, XY, work offset 1 (G55), compensation off}
#pragma once

#include <cstddef>
#include <cstdint>

#include "gcode/geometry/move.h"

namespace gcode {

// The modes in force when a move was made that change what its line's numbers mean.
struct MoveModes {
    enum class Compensation : std::uint8_t { Off, Left, Right };  // G40, G41, G42

    bool incremental = false;  // G91, else G90
    bool inches = false;       // G20, else G21
    Plane plane = Plane::XY;
    std::uint8_t workOffset = 0;  // 0 to 8: G54 to G59, G59.1 to G59.3
    Compensation compensation = Compensation::Off;
    int tool = 0;  // the tool the last M6 loaded; 0 for none

    friend bool operator==(const MoveModes&, const MoveModes&) = default;
};

// Modes change seldom, so they are kept as changes: each holds from its first move up to the
// next change's first move.
struct ModeChange {
    std::size_t firstMove = 0;
    MoveModes modes;
};

}  // namespace gcode
