// Where a move written in polar coordinates ends: "@" is the distance from the origin of the
// program's XY coordinates and "^" the angle in degrees, counter-clockwise from +X, in the XY
// plane whatever plane arcs are in, as LinuxCNC's interpreter takes them. A word left out keeps
// the distance or angle of the point the tool is at; under G91 each word given is added to it.
// Pure.
//
// The controller refuses what has no answer: an incremental polar move from the origin, which
// has no angle, and a distance without an angle there.
//
//   PolarEndPoint({3, 4}, {10, none}, absolute, 1)    -> (6, 8): the angle of (3, 4) kept
//   PolarEndPoint({3, 4}, {none, 90}, absolute, 1)    -> (0, 5): its distance kept
//   PolarEndPoint({3, 4}, {10, 90}, incremental, 1)   -> (-12, 9): distance 15, angle 143.13°
//   PolarEndPoint({0, 0}, {5, none}, absolute, 1)     -> "在原点用极坐标要给角度 ^"
#pragma once

#include <optional>

#include "gcode/geometry/arc_geometry.h"

namespace gcode {

struct PolarWords {
    std::optional<double> distance;  // @, in the program's units
    std::optional<double> angle;     // ^, degrees
};

struct PolarEnd {
    PlanePoint point;               // X and Y, mm
    const char* problem = nullptr;  // why there is no end point, for the operator
};

// `at` is the tool's place in mm; `millimetresPerUnit` the program's unit.
PolarEnd PolarEndPoint(PlanePoint at, PolarWords words, bool incremental,
                       double millimetresPerUnit);

}  // namespace gcode
