// Where the toolpath preview first appears: a frame (borders and title bar included) in screen
// coordinates, chosen so that the form's parameter boxes and buttons stay in sight. Pure.
//
// Takes the screen's available area, the main window's frame, the rectangle on the screen that
// holds the form's parameter boxes and buttons, and the preview frame's preferred and minimum
// sizes (the minimum no larger than the preferred). Gives, across:
//   - beside the form, kPreviewGap pixels off it, on the side with more room, at the preferred
//     width, or narrowed to the room there while that is at least the minimum width;
//   - else right of the parameter boxes and buttons, kPreviewGap pixels off them, over the
//     G-code box, narrowed to the screen's right edge while that leaves the minimum width: on
//     a screen of 1280 pixels or more across, a form anywhere on it keeps its boxes and buttons
//     in sight;
//   - else, on a narrower screen, against the screen's right edge at the width it allows, over
//     the G-code box and as much of the parameter column as that takes.
// Down: the preferred height, at most the screen's; the top level with the form's, raised as
// far as needed to keep the bottom on the screen, never above the screen's top.
// Never moves anything itself.
//
// Example: on a 1280 x 1024 screen, a 643 x 488 form frame at (318, 268) whose boxes and
// buttons span x 343 to 607, and a preview of 962 x 782 preferred, 400 x 400 at least: neither
// side has room for 400 pixels (the right has 311), so the preview goes to (615, 242), 665 x
// 782, over the G-code box and clear of the boxes and buttons.
#pragma once

#include <QRect>
#include <QSize>

namespace app {

inline constexpr int kPreviewGap = 8;

QRect PlacePreview(const QRect& screen, const QRect& form, const QRect& controls,
                   const QSize& preferred, const QSize& minimum);

}  // namespace app
