// Where the windows go and how their sizes scale with the screen's dots per inch.
#include "win32/window_placement.h"

#include <gtest/gtest.h>

#include "win32/dpi.h"

namespace {

// Each case expects pixels × dpi / 96 rounded to nearest: 21 at 144 is 31.5 and becomes 32, and 21
// at 120 is 26.25 and becomes 26.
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
        // The pixels and dpi streamed after the check name the case that failed.
        EXPECT_EQ(win32::Scaled(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
    }
}

TEST(CentredIn, HalvesBothOffsetsInIntegers) {
    struct Case {
        RECT area;
        SIZE frame;
        RECT centred;
    };
    // Half the spare room is truncated toward zero: 1280 − 643 = 637 gives left 318 and right 961,
    // and a frame larger than the area gets (600 − 643) / 2 = −21, not −22.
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

}  // namespace
