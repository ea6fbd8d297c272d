// Sizes are written in pixels at 96 dots per inch, as the form gives them; a window on a screen
// of more dots per inch scales them so that it keeps its physical size. Rounds to nearest.
//   Scaled(21, 96) -> 21     Scaled(21, 144) -> 32     Scaled(624, 144) -> 936
#pragma once

#include <windows.h>

namespace win32 {

inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;

inline int Scaled(int pixels, UINT dpi) {
    return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

}  // namespace win32
