// What the toolpath preview draws for one reading of a program, built once per reading so that
// a frame only paints. Pure: no widgets, no state; lengths in mm, Y up as the machine sees it.
//
// Takes the moves ReadToolpath gives and, when the parameter boxes read as numbers, the part's
// rectangle. Gives the top view as a few painter paths: cuts are grouped into runs (consecutive
// feeds and arcs at one Z, or a single move that changes Z), and runs with the same XY outline
// share one path, painted once in the colour of their deepest Z; so the 10,000 identical passes
// of a deep program cost one path. Gives the side view as a profile of depth against the
// distance travelled in XY, where a plunge is a vertical drop, and the moves' figures, measured
// once for the bounds and for the operator to read. Circles turning in XY are drawn as arcs;
// spirals, and arcs in the other planes as seen from above, as straight pieces along the path
// that arc_geometry.h gives, one for every 3° of turn. Never fails; no moves give an empty
// drawing.
//
// For the 100 × 60 rectangle milled with a 6 mm tool in two passes of 0.5 mm, square corners:
//   part (3, 3) to (103, 63); one cut path, the outline (0,0) (0,66) (106,66) (106,0) (0,0),
//   painted at depth -1, which hides the identical pass at -0.5; cut depths -0.5 to -1;
//   bounds (0, 0) to (106, 66); the start at (0, 0), the arrow at (0, 33) pointing up (+Y);
//   the profile (0, 0) (0, 5) (0, -0.5) (344, -0.5) (344, -1) (688, -1) (688, 5) (688, 15).
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gcode/toolpath.h"
#include "gcode/toolpath_figures.h"

namespace app {

// One path of the top view: the XY outline shared by one or more runs.
struct TopViewLayer {
    QPainterPath path;
    QRectF bounds;       // of the path's end points and arcs; may have no width or height
    bool rapid = false;  // rapids are drawn dashed and take no depth colour
    double depth = 0;    // the deepest Z among the runs that share the outline
};

// The Z of the shallowest and the deepest cut that moves in XY (a plunge alone does not count).
struct DepthRange {
    double shallowest = 0;
    double deepest = 0;
};

// An arrow for the direction of travel: where it sits and the unit direction it points in.
struct TravelArrow {
    QPointF at;
    QPointF direction;
};

struct ToolpathDrawing {
    std::vector<TopViewLayer> layers;  // in painting order: rapids, then cuts shallow to deep
    std::optional<QRectF> part;
    std::optional<QPointF> start;  // where the first cut begins
    std::optional<TravelArrow> arrow;
    std::optional<DepthRange> depths;  // of every pass, drawn or hidden; none when nothing cuts
    std::optional<QRectF> bounds;      // the tool centre everywhere, and the part
    QPolygonF profile;                 // (distance in XY, Z), collinear flat runs merged
    gcode::ToolpathFigures figures;    // of the moves, as MeasureToolpath gives them
};

ToolpathDrawing DrawToolpath(std::span<const gcode::Move> moves, std::optional<QRectF> part);

// The part's rectangle from the texts of the length, width and tool diameter boxes, read as the
// generator reads them (whole millimetres): L × W placed half the tool diameter inside the
// tool-centre path, which runs from (0, 0) to (L + D, W + D). None unless L and W are positive.
//   PartRectangle("100", "60", "6") -> (3, 3) to (103, 63)
std::optional<QRectF> PartRectangle(std::string_view length, std::string_view width,
                                    std::string_view toolDiameter);

// A length for the operator to read: rounded to 0.001 mm, no trailing zeros.
//   Millimetres(3.4700001) -> "3.47", Millimetres(106) -> "106", Millimetres(-0.0001) -> "0"
QString Millimetres(double value);

// Blue for the shallowest cut through purple to red for the deepest; red when all are one.
QColor DepthColour(double depth, const DepthRange& range);

}  // namespace app
