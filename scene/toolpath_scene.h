// What the preview shows of one reading of a program, in mm with Y up as the machine sees it,
// built once per reading so that a frame only maps and paints. Pure, no toolkit.
//
// Takes the moves ReadToolpath gives and, when known, the tool's diameter. Cuts are grouped
// into runs (consecutive feeds and arcs at one Z, or a single move that changes Z), and runs
// with the same XY outline share one path, coloured by the deepest of them; so the 10,000
// identical passes of a deep program cost one path. A move that changes Z on its way in XY, of
// which 3D surfacing programs hold millions, shares a path with those within 0.01 mm of its
// depth instead, so the layers stay few and building stays linear in the moves. With a tool
// diameter it gives the part the deepest closed cut leaves (PartOutline), and the band the tool
// sweeps is every cut path widened to the diameter. It gives the side view as a profile of Z
// against the distance travelled in XY, where a plunge is a vertical drop, and the moves' figures.
// Never fails; no moves give an empty scene. The figures are measured on a second thread while
// the paths are built.
//
// For the 100 × 60 rectangle milled with a 6 mm tool in two passes of 0.5 mm, square corners:
//   one cut path (0,0) (0,66) (106,66) (106,0) (0,0) at depth -1, hiding the identical pass at
//   -0.5; depths -0.5 to -1; the part (3, 3) to (103, 63); the tool centre within (0, 0) to
//   (106, 66), the band within (-3, -3) to (109, 69); the start at (0, 0), the arrow at (0, 33)
//   pointing +Y; the profile (0, 0) (0, 5) (0, -0.5) (344, -0.5) (344, -1) (688, -1) (688, 5)
//   (688, 15).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "gcode/figures/toolpath_figures.h"
#include "gcode/reader/toolpath.h"
#include "scene/colour.h"
#include "scene/geometry.h"
#include "scene/pace.h"

namespace scene {

struct CutLayer {
    Path path;
    double depth = 0;  // the deepest Z among the runs that share the outline
};

// Where the direction of travel is shown, and the unit direction.
struct TravelArrow {
    Vec at;
    Vec direction;
};

struct ToolpathScene {
    std::vector<Path> rapids;
    std::vector<CutLayer> cuts;  // shallow to deep: where outlines cross, the deeper one shows
    std::optional<DepthRange> depths;  // of every pass, shown or hidden; none when nothing cuts
    std::optional<double> toolDiameter;
    std::optional<Path> part;
    std::optional<Vec> start;  // where the first cut begins
    std::optional<TravelArrow> arrow;
    std::optional<Bounds> toolCentre;  // everywhere the tool centre goes in XY
    // What a fitted view shows: the tool centre, the band, the part and the origin.
    std::optional<Bounds> bounds;
    std::vector<Vec> profile;       // (distance in XY, Z), flat stretches at one depth merged
    std::vector<PaceStretch> pace;  // along the profile's distance
    // The distance in XY travelled before every kDistanceStride-th move: where a move lies
    // along the profile, found by adding fewer than kDistanceStride moves' lengths.
    std::vector<double> distanceMarks;
    gcode::ToolpathFigures figures;
};

inline constexpr std::size_t kDistanceStride = 1024;

ToolpathScene BuildToolpathScene(std::span<const gcode::Move> moves,
                                 std::optional<double> toolDiameter);

// How far the move goes in XY, the side view's distance: an arc out of the XY plane by its
// straight pieces.
double LengthInXY(const gcode::Move& move);
// The distance in XY travelled before moves[index], as the side view's profile counts it;
// `moves` are those the scene was built from.
double DistanceBefore(const ToolpathScene& scene, std::span<const gcode::Move> moves,
                      std::size_t index);

// The move as the top view sees it, added to the path: its path in XY, from its start exactly to
// its end; an arc that is no circle in XY (a spiral, an arc in another plane) in straight pieces.
void AddMove(Path& path, const gcode::Move& move);

}  // namespace scene
