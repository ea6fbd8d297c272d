#include "gcode/toolpath_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gcode {

namespace {

void Include(Box& box, const Point& p) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

bool Contains(const Box& box, double x, double y, double z) {
    return x >= box.min.x && x <= box.max.x && y >= box.min.y && y <= box.max.y && z >= box.min.z &&
           z <= box.max.z;
}

// An arc reaches beyond its end points where it crosses one of the four axis directions from
// its centre. The passes of a program repeat their arcs, so most of them lie inside the box
// already, whichever directions they cross: those need no angles. The box holds the square
// around the arc's circle when it holds two opposite corners of it.
void IncludeArcExtremes(Box& box, const Move& arc) {
    const double r = arc.radius;
    const Point& c = arc.centre;
    if (Contains(box, c.x - r, c.y - r, arc.start.z) &&
        Contains(box, c.x + r, c.y + r, arc.start.z)) {
        return;
    }
    const double from = std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x);
    const double sweep = SweepAngle(arc);
    const double direction = arc.kind == MoveKind::ArcClockwise ? -1.0 : 1.0;
    constexpr double kQuarter = std::numbers::pi / 2;
    const Point quadrants[] = {{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}};
    for (int k = 0; k < 4; ++k) {
        const double turn = std::fmod(direction * (k * kQuarter - from) + 4 * std::numbers::pi,
                                      2 * std::numbers::pi);
        if (turn > sweep) continue;
        // The helix passes this direction partway between its start and end heights; both
        // are in the box already.
        Include(box, {arc.centre.x + quadrants[k].x, arc.centre.y + quadrants[k].y, arc.start.z});
    }
}

}  // namespace

ToolpathFigures MeasureToolpath(std::span<const Move> moves) {
    ToolpathFigures figures;
    for (const Move& move : moves) {
        const double length = MoveLength(move);
        if (!figures.bounds) figures.bounds = Box{move.start, move.start};
        Include(*figures.bounds, move.start);
        Include(*figures.bounds, move.end);
        if (move.kind == MoveKind::Rapid) {
            figures.rapidLength += length;
            continue;
        }
        if (move.kind == MoveKind::Feed) {
            if (move.end.z < move.start.z) ++figures.plunges;
        } else {
            IncludeArcExtremes(*figures.bounds, move);
        }
        const double lowest = std::min(move.start.z, move.end.z);
        figures.deepestZ = std::min(figures.deepestZ.value_or(lowest), lowest);
        figures.feedLength += length;
        if (move.feedRate > 0) figures.machiningMinutes += length / move.feedRate;
    }
    return figures;
}

}  // namespace gcode
