// Where the toolpath preview first appears: a frame (borders and title bar included) in screen
// coordinates, chosen so that the G-code box the preview follows stays in sight. Pure.
//
// Takes the screen's available area, the main window's frame, the G-code box's rectangle on the
// screen, and the preview frame's preferred and minimum sizes (the minimum no larger than the
// preferred). Gives, across:
//   - beside the form, kPreviewGap pixels off it, on the side with more room, at the preferred
//     width, or narrowed to the room there while that is at least the minimum width;
//   - else from the screen's left edge over the form's parameter column, as wide as the room
//     left of the G-code box allows, within the minimum and preferred widths. Only a screen too
//     narrow for the minimum width puts the preview over the G-code box.
// Down: the preferred height, at most the screen's; the top level with the form's, raised as
// far as needed to keep the bottom on the screen, never above the screen's top.
// Never moves anything itself.
//
// Example: on a 1280 x 800 screen, a 643 x 488 form frame at (318, 156) with its G-code box at
// (631, 177), and a preview of 962 x 662 preferred, 604 x 300 at least: neither side has room
// for 604 pixels (the right has 311), so the preview goes to (0, 138), 623 x 662, over the
// parameter column and 8 pixels short of the G-code box.
#pragma once

#include <QRect>
#include <QSize>

namespace app {

inline constexpr int kPreviewGap = 8;

QRect PlacePreview(const QRect& screen, const QRect& form, const QRect& programBox,
                   const QSize& preferred, const QSize& minimum);

}  // namespace app
