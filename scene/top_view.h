// The top view of a scene as a picture: the part as the tool leaves it, the band the tool
// sweeps (each cut path widened to the tool diameter, light and translucent), rapids dashed,
// the tool-centre paths in their depth colours, the start ring and the arrow of travel, the
// origin X0 Y0 with its X and Y arrows, dimension lines for the part's length and width (below
// and right) and for the tool centre's extent (above and left), a scale bar whose step follows
// the zoom, and, under the cursor, its X and Y in mm. Pure; only what the view shows is mapped.
//
// For the 100 × 60 square-cornered program with a 6 mm tool, fitted into 656 × 400 pixels (4
// pixels per mm, the origin at (116, 322)): the part fills (128, 310) to (528, 70); the band
// runs 12 pixels either side of the path; the origin dot sits at (116, 322); the dimensions
// read "零件 100 mm", "零件 60 mm", "刀心 106 mm" and "刀心 66 mm", and the scale bar "20 mm".
#pragma once

#include <optional>
#include <span>
#include <string>

#include "scene/picture.h"
#include "scene/toolpath_scene.h"
#include "scene/view_transform.h"

namespace scene {

Picture TopViewPicture(const ToolpathScene& scene, Size viewport, const ViewTransform& view,
                       std::optional<Vec> cursor);

// The moves of the caret's line over the picture: their path in XY, wide, in the highlight
// colour, and the tool's place at the end of the last of them: a ring of the tool's diameter
// (at least a few pixels) about a dot.
void AddHighlight(Picture& picture, std::span<const gcode::Move> moves,
                  std::optional<double> toolDiameter, const ViewTransform& view);

// A view with nothing to draw: the hint, centred.
Picture HintPicture(Size viewport, const std::string& hint);

// What the cursor's place reads as: "X 12.5  Y -3 mm".
std::string CursorText(Vec millimetres);

}  // namespace scene
