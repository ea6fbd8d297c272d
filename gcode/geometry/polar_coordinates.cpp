/*
 * Converts the tool's place to the program's units, takes its distance and angle from the XY
 * origin, replaces the @ and ^ words given (or adds them under G91), and converts the point back
 * to mm.
 */
#include "gcode/geometry/polar_coordinates.h"

#include <cmath>
#include <numbers>

namespace gcode {

PolarEnd PolarEndPoint(PlanePoint at, PolarWords words, bool incremental,
                       double millimetresPerUnit) {
    // In the program's units, as the controller reckons them.
    const double x = at.first / millimetresPerUnit;
    const double y = at.second / millimetresPerUnit;
    // The test is exact, because only a point exactly at the origin has no direction that the
    // words could keep or add to.
    const bool origin = x == 0 && y == 0;
    if (origin && incremental) return {{}, "在原点不能用增量极坐标 G91 @ ^：没有方向"};
    if (origin && !words.angle) return {{}, "在原点用极坐标要给角度 ^"};
    // Radians per degree, so a ^ word times this is the angle in radians.
    const double degrees = std::numbers::pi / 180;
    double distance = std::hypot(x, y);
    double angle = std::atan2(y, x);
    if (incremental) {
        distance += words.distance.value_or(0);
        angle += words.angle.value_or(0) * degrees;
    } else {
        if (words.distance) distance = *words.distance;
        if (words.angle) angle = *words.angle * degrees;
    }
    return {{distance * std::cos(angle) * millimetresPerUnit,
             distance * std::sin(angle) * millimetresPerUnit}};
}

}  // namespace gcode
