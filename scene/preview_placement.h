// Where the toolpath preview first appears: a frame (borders and title bar included) in screen
// pixels, chosen so that the form's parameter boxes and buttons stay in sight. Pure; each window
// maps its toolkit's rectangles to these.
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
// far as needed to keep the bottom on the screen, never above the screen's top. The frame is
// never smaller than the minimum, which the window keeps anyway.
//
// Example: on a 1280 x 1024 screen, a 643 x 488 form frame at (318, 268) whose boxes and
// buttons span x 343 to 607, and a preview of 962 x 782 preferred, 400 x 400 at least: neither
// side has room for 400 pixels (the right has 311), so the preview goes to (615, 242), 665 x
// 782, over the G-code box and clear of the boxes and buttons:
//   PlacePreview({0, 0, 1280, 1024}, {318, 268, 961, 756}, {343, 305, 607, 737}, {962, 782},
//                {400, 400}) -> {615, 242, 1280, 1024}
#pragma once

namespace scene {

// Screen pixels: left and top inside, right and bottom just outside.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

inline constexpr int kPreviewGap = 8;

ScreenRect PlacePreview(const ScreenRect& screen, const ScreenRect& form,
                        const ScreenRect& controls, ScreenSize preferred, ScreenSize minimum);

}  // namespace scene
