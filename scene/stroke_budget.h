// What one frame of a view may paint: at most one stroked segment for every kPixelsPerSegment
// pixels of the view, whatever the program. A CAM surface of millions of moves, fitted, puts
// several moves into every pixel; painted one by one they cost a painter seconds, and show no
// more than a segment per few pixels can. Pure, no toolkit.
//
// StrokeBudget({1280, 800}) -> 1280 × 800 / 32 = 32,000 segments of a 2-pixel pen.
// KeepWithinBudget leaves shapes that are already within the budget exactly as they are, so a
// program of a few thousand moves is drawn as its moves. Beyond the budget it snaps the stroked
// shapes to a grid of pixels, the finest of 1, 2, 4, 8, … pixels that brings them within:
//   - every end goes to a grid point less than a cell away along either axis (the nearest one
//     of the grid before, then of this one);
//   - a stretch of lines becomes its steps from grid point to grid point, and a stretch that
//     never leaves one point a dot there;
//   - a step that a shape painted later with an opaque pen of the same kind already takes is
//     dropped, being painted over anyway; within one translucent shape it is drawn once, as
//     a painter strokes one shape's overlaps once;
//   - every pen is at least a cell wide, so that an area filled by many fine lines stays
//     filled rather than turning into stripes one cell apart;
//   - arcs wider than a cell stay arcs, smaller ones become their chord.
// The deepest cut of a surfacing program, painted last, thus keeps its steps; the shallower
// ones under it lose theirs.
#pragma once

#include <cstddef>
#include <span>

#include "scene/picture.h"
#include "scene/view_transform.h"

namespace scene {

inline constexpr double kPixelsPerSegment = 32;
// A wider pen costs a painter more, as the area it paints: a segment counts (width /
// kCostWidth)² times, at least once and at most kMostCost times (a pen wider than the view,
// zoomed far in, paints no more than the view).
inline constexpr double kCostWidth = 2;
inline constexpr double kMostCost = 256;

std::size_t StrokeBudget(Size viewport);

// The segments of the shapes that have a pen and no fill.
std::size_t StrokedSegments(std::span<const Shape> shapes);
// What the budget counts: those segments, each by its pen's width.
double StrokeCost(std::span<const Shape> shapes);

// `shapes` in painting order; filled shapes are left as they are and not counted. The pens count
// as they come in: a pen widened to the grid costs no more.
void KeepWithinBudget(std::span<Shape> shapes, std::size_t budget);

}  // namespace scene
