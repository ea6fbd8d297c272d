// The toolpath preview's layout, timing and reach, the same in every window, and the rule by
// which a new reading keeps the operator's view. Sizes are in pixels at 96 dots per inch. Pure.
//
// From the top: the top view, taking the height left over; the side view, kSideViewHeight
// high; the line that says the move; the legend, kLegendHeight high; the figures in
// kFigureColumns columns; the problems line and, only when there are problems, their list,
// growing with them up to kMaxProblemRows rows. kPreviewMargin pixels around all of it,
// kPreviewSpacing between.
//
//   a reading of the same part after an edit: KeptView({2, {10, 0}}, &before, &after) -> {2, {10,
//   0}} a reading of another part, or of nothing:  KeptView({2, {10, 0}}, &before, &other) -> {}
#pragma once

#include <cstddef>

#include "scene/toolpath_scene.h"
#include "scene/view_transform.h"

namespace scene {

// Room for a drawing worth reading above the side view and the panel; the screen may leave less.
inline constexpr int kPreferredPreviewWidth = 960;
inline constexpr int kPreferredPreviewHeight = 760;
inline constexpr int kPreviewMargin = 6;
inline constexpr int kPreviewSpacing = 4;
inline constexpr int kSideViewHeight = 90;
inline constexpr int kLegendHeight = 44;
inline constexpr int kFigureColumns = 3;
inline constexpr int kMaxProblemRows = 8;
// A list this long is already more than anyone reads; the rest is counted.
inline constexpr std::size_t kMaxListedProblems = 1000;

// Long enough to let a typed word finish, short enough to feel immediate.
inline constexpr int kReadingDelayMs = 150;
// How often the words of a reading under way are brought up to date.
inline constexpr int kProgressIntervalMs = 100;

// A click this close to a move, in pixels, points at it.
inline constexpr double kClickReach = 5;
// A press that moves less than this many pixels before its release is a click, not a drag: a
// hand's tremor.
inline constexpr double kClickSlack = 3;

// The view a new reading opens with: the operator's zoom and pan while the drawing's bounds
// stay those of the reading before (an edit that leaves the part's extent as it was), else the
// fitted view. No scene on either side (nothing read yet, an empty program) fits.
ViewState KeptView(const ViewState& state, const ToolpathScene* before, const ToolpathScene* after);

}  // namespace scene
