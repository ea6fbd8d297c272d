// Where the program's top-level windows go and how large their frames are: a frame is centred
// on the primary monitor's work area (the screen less the taskbar), halving both offsets in
// integers, and is as large as its client area needs at the window's own dots per inch.
//
// Example: on a 1280 x 800 screen whose taskbar takes the bottom 40 pixels, a 643 x 488 frame
// goes to (318, 136):
//   CentredIn({0, 0, 1280, 760}, {643, 488}) -> {318, 136, 961, 624}
//   CentredOnWorkArea({643, 488})             -> the same, there
#pragma once

#include <windows.h>

namespace win32 {

// `frame` centred in `area`; a frame larger than the area overhangs it on both sides.
RECT CentredIn(const RECT& area, SIZE frame);

RECT CentredOnWorkArea(SIZE frame);

// The outer size of `window` (its styles, its dots per inch) around a client area of `client`.
SIZE FrameSize(HWND window, SIZE client);

// Moves and sizes `window` to `place`: a child's in its parent's client area, a top-level
// window's on the screen. A place of negative size gives an empty window.
void Place(HWND window, RECT place);

// Gives `window` the frame that `client` needs, centred on the work area.
void PlaceCentred(HWND window, SIZE client);

// Gives `window` the frame Windows suggests when it moves to a screen of other dots per inch
// (WM_DPICHANGED's lParam): the same physical size there.
void TakeSuggestedFrame(HWND window, LPARAM suggested);

}  // namespace win32
