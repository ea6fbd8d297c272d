// Where the windows go and how their sizes scale with the screen's dots per inch.
#include "win32/window_placement.h"

#include <gtest/gtest.h>

#include "win32/dpi.h"

namespace {

TEST(Scaled, KeepsThePhysicalSizeRoundingToNearest) {
    struct Case {
        int pixels;
        UINT dpi;
        int scaled;
    };
    const Case cases[] = {
        {21, 96, 21},    {21, 144, 32}, {624, 144, 936},
        {448, 144, 672}, {21, 120, 26}, {643, 192, 1286},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::Scaled(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
    }
}

TEST(CentredIn, HalvesBothOffsetsInIntegers) {
    struct Case {
        RECT area;
        SIZE frame;
        RECT centred;
    };
    const Case cases[] = {
        {{0, 0, 1280, 760}, {643, 488}, {318, 136, 961, 624}},   // taskbar below
        {{0, 40, 1280, 800}, {643, 488}, {318, 176, 961, 664}},  // taskbar above
        {{1920, 0, 3200, 800}, {643, 488}, {2238, 156, 2881, 644}},
        {{0, 0, 600, 400}, {643, 488}, {-21, -44, 622, 444}},  // larger than the area
    };
    for (const Case& c : cases) {
        const RECT centred = win32::CentredIn(c.area, c.frame);
        EXPECT_EQ(centred.left, c.centred.left);
        EXPECT_EQ(centred.top, c.centred.top);
        EXPECT_EQ(centred.right, c.centred.right);
        EXPECT_EQ(centred.bottom, c.centred.bottom);
    }
}

// The preview keeps the form's parameter boxes and buttons in sight at every screen size.
TEST(PlacePreview, BesideTheFormOrOverTheProgramBox) {
    struct Case {
        const char* what;
        RECT work;
        RECT form;
        RECT placed;
    };
    const SIZE preferred{962, 782};
    const SIZE minimum{400, 400};
    const Case cases[] = {
        {"1920 x 1080: beside the form, on the right",
         {0, 0, 1920, 1040},
         {638, 276, 1281, 764},
         {1289, 258, 1920, 1040}},
        {"the form far right: beside it, on the left",
         {0, 0, 1920, 1040},
         {1270, 276, 1913, 764},
         {300, 258, 1262, 1040}},
        {"1280 x 1024: over the G-code box",
         {0, 0, 1280, 1024},
         {318, 268, 961, 756},
         {615, 242, 1280, 1024}},
        {"800 x 600: over the G-code box, narrowed",
         {0, 0, 800, 600},
         {78, 56, 721, 544},
         {375, 0, 800, 600}},
        {"640 x 480: the whole screen", {0, 0, 640, 480}, {-1, -4, 642, 484}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes and buttons: from 25 pixels into the form to 354 pixels left of its right.
        const RECT controls{c.form.left + 25, c.form.top + 22, c.form.right - 354,
                            c.form.bottom - 36};
        const RECT placed = win32::PlacePreview(c.work, c.form, controls, preferred, minimum);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
        const bool clear = placed.left >= controls.right || placed.right <= controls.left;
        EXPECT_TRUE(clear || c.work.right - c.work.left < 1280);
    }
}

}  // namespace
