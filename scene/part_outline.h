// The part a closed tool-centre outline leaves: the region inside the outline that the tool,
// of radius `toolRadius` about its centre, never reaches. Its edge is the outline moved inwards
// by the tool radius: straight lines shift, an arc that turns towards the inside loses the tool
// radius from its own, one that turns away gains it; where the outline turns towards the inside
// at a sharp corner the moved pieces meet at a sharp corner, and where it turns away the tool
// rounds the part's corner with its own radius. Pure.
//
// Takes one closed stretch of lines and arcs (each segment starting where the previous ends,
// the last ending where the first starts) in mm. Gives nothing when the outline is not closed,
// encloses nothing, or is too small for the tool to leave a part whose edge follows it.
//
//   PartOutline(Polygon({{0, 0}, {0, 66}, {106, 66}, {106, 0}}), 3)
//     -> the rectangle (3, 3) to (103, 63), square corners
//   the same rectangle with corner arcs of radius 13 about (13, 13), (13, 53), (93, 53), (93, 13)
//     -> (3, 3) to (103, 63) with corner arcs of radius 10 about the same centres
#pragma once

#include <optional>

#include "scene/geometry.h"

namespace scene {

std::optional<Path> PartOutline(const Path& outline, double toolRadius);

// Twice the area the closed path encloses, positive when it runs counter-clockwise (Y up).
double SignedArea(const Path& closed);

}  // namespace scene
