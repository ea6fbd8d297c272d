#include "gcode/figures/toolpath_figures.h"

#include <algorithm>

#include "gcode/geometry/arc_geometry.h"
#include "gcode/timing/cycle_time.h"

namespace gcode {

namespace {

// How far a feed's end may lie below its start and still be level: the rounding of the
// arithmetic that offsets a path (cutter radius compensation in G18 leaves a level edge 2e-16
// lower at one end), far below any step down a program makes.
constexpr double kLevel = 1e-9;

void Include(Bounds& box, const Point& p) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

bool Contains(const Bounds& box, const Point& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
           p.z >= box.min.z && p.z <= box.max.z;
}

// An arc reaches beyond its end points where it turns past an axis direction from its centre.
// The passes of a program repeat their arcs, so most of them lie inside the box already: the
// box holds the square around the arc's widest circle when it holds two opposite corners of it,
// and those arcs need no angles.
void IncludeArc(Bounds& box, const Move& arc) {
    const double r = std::max(arc.startRadius, arc.endRadius);
    const PlanePoint c = InPlane(arc.centre, arc.plane);
    const double across = Across(arc.start, arc.plane);
    if (Contains(box, FromPlane({c.first - r, c.second - r}, across, arc.plane)) &&
        Contains(box, FromPlane({c.first + r, c.second + r}, across, arc.plane))) {
        return;
    }
    const Bounds reach = ArcBounds(arc);
    Include(box, reach.min);
    Include(box, reach.max);
}

}  // namespace

ToolpathFigures MeasureToolpath(std::span<const Move> moves, const Machine& machine) {
    return MeasureToolpath(moves, machine, EstimateCycleTime(moves, machine));
}

ToolpathFigures MeasureToolpath(std::span<const Move> moves, const Machine& machine,
                                const CycleTime& time) {
    ToolpathFigures figures;
    figures.cycleSeconds = time.seconds;
    figures.rapidSeconds = time.rapidSeconds;
    figures.machine = machine.name;
    for (const Move& move : moves) {
        const double length = MoveLength(move);
        if (!figures.bounds) figures.bounds = Bounds{move.start, move.start};
        Include(*figures.bounds, move.start);
        Include(*figures.bounds, move.end);
        if (move.otherAxes) ++figures.rotaryMoves;
        if (move.kind == MoveKind::Dwell) {
            figures.machiningMinutes += move.seconds / 60;
            continue;
        }
        if (move.kind == MoveKind::Rapid) {
            figures.rapidLength += length;
            continue;
        }
        if (move.kind == MoveKind::Feed) {
            if (move.end.z < move.start.z - kLevel) ++figures.plunges;
        } else {
            IncludeArc(*figures.bounds, move);
        }
        // An arc across Z (G18, G19) may dip below both its ends.
        const double lowest = IsArc(move) && move.plane != Plane::XY
                                  ? ArcBounds(move).min.z
                                  : std::min(move.start.z, move.end.z);
        figures.deepestZ = std::min(figures.deepestZ.value_or(lowest), lowest);
        figures.feedLength += length;
        if (move.feedRate > 0) figures.machiningMinutes += length / move.feedRate;
    }
    return figures;
}

void NoteTools(ToolpathFigures& figures, const Toolpath& path, const ToolTable& tools) {
    figures.toolTable = tools.Name();
    figures.compensationWithoutDiameter = path.compensationWithoutDiameter;
}

}  // namespace gcode
