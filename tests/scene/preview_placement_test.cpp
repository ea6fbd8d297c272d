// Where the preview first appears, for every screen size the operator may have: beside the form
// where there is room, else over the G-code box, the parameter boxes and buttons kept in sight.
#include "scene/preview_placement.h"

#include <gtest/gtest.h>

namespace {

using scene::ScreenRect;

TEST(PlacePreview, KeepsTheParameterBoxesAndButtonsInSight) {
    struct Case {
        const char* what;
        ScreenRect screen;
        int formLeft;
        int formTop;
        ScreenRect placed;
    };
    // Each case gives a screen rectangle, the form's top-left corner, and the expected rectangle.
    // For 1280 x 1024 with the form at x 318, the controls end at 318 + 289 = 607, and the preview
    // starts 8 pixels to their right at 615. In the last case, 300 x 300 is below the 400 x 400
    // minimum. The preview keeps that minimum, set against the screen's right and top, so it runs
    // past the left and bottom edges.
    const Case cases[] = {
        {"1280 x 1024: right of the boxes, over the G-code box",
         {0, 0, 1280, 1024},
         318,
         268,
         {615, 242, 1280, 1024}},
        {"1280 x 800: the same, as high as the screen",
         {0, 0, 1280, 800},
         318,
         156,
         {615, 18, 1280, 800}},
        {"room on the right for the preferred size",
         {0, 0, 2560, 1440},
         200,
         300,
         {851, 300, 1813, 1082}},
        {"more room on the left", {0, 0, 2560, 1440}, 1800, 300, {830, 300, 1792, 1082}},
        {"1920 x 1080: beside, narrowed to the room there",
         {0, 0, 1920, 1080},
         638,
         296,
         {1289, 296, 1920, 1078}},
        {"1920 x 1040 work area: beside, raised to end on it",
         {0, 0, 1920, 1040},
         638,
         276,
         {1289, 258, 1920, 1040}},
        {"the form far right: beside it, on the left",
         {0, 0, 1920, 1040},
         1270,
         276,
         {300, 258, 1262, 1040}},
        {"a second screen with a panel along its top",
         {1280, 30, 2560, 1024},
         1598,
         300,
         {1895, 242, 2560, 1024}},
        {"the form at the screen's right edge", {0, 0, 1280, 1024}, 637, 100, {0, 100, 629, 882}},
        {"800 x 600: right of the boxes still leaves the minimum",
         {0, 0, 800, 600},
         78,
         56,
         {375, 0, 800, 600}},
        {"too narrow for that: the whole screen's width, over the column",
         {0, 0, 600, 480},
         0,
         0,
         {0, 0, 600, 480}},
        {"640 x 480 with the form a little off it", {0, 0, 640, 480}, -1, -4, {0, 0, 640, 480}},
        {"a screen smaller than the minimum: the minimum, against its right and top",
         {0, 0, 300, 300},
         0,
         0,
         {-100, 0, 300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 643 x 488 form frame whose parameter boxes and buttons span x 25 to 289 and y 37 to
        // 469 of it; a preview of 962 x 782 preferred, 400 x 400 at least.
        const ScreenRect form{c.formLeft, c.formTop, c.formLeft + 643, c.formTop + 488};
        // The controls' rectangle is moved by the form's corner, so it is in the same screen
        // coordinates as the form.
        const ScreenRect controls{form.left + 25, form.top + 37, form.left + 289, form.top + 469};
        const ScreenRect placed =
            scene::PlacePreview(c.screen, form, controls, {962, 782}, {400, 400});
        // Each edge is checked on its own, so a failure names the edge that differs.
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
        // Only a screen that can hold the 400 x 400 minimum must contain the preview; the 300 x
        // 300 case is expected to spill over.
        if (c.screen.Width() >= 400 && c.screen.Height() >= 400) {
            EXPECT_TRUE(placed.left >= c.screen.left && placed.right <= c.screen.right &&
                        placed.top >= c.screen.top && placed.bottom <= c.screen.bottom);
        }
        // Only screens at least 1280 wide must keep the preview clear of the controls
        // horizontally. Narrower ones, like 600 x 480, may place it over the column.
        if (c.screen.Width() >= 1280) {
            EXPECT_TRUE(placed.left >= controls.right || placed.right <= controls.left);
        }
    }
}

}  // namespace
