/*
 * Computes frame sizes and positions and applies them with SetWindowPos. PlaceCentred chains these
 * steps: FrameSize adds the frame to the client size, CentredOnWorkArea centres the result, and
 * Place moves the window there.
 */
#include "win32/window_placement.h"

#include <algorithm>

namespace win32 {

RECT CentredIn(const RECT& area, SIZE frame) {
    // In a 100-wide area a 120-wide frame gives (100 - 120) / 2 = -10, so it overhangs by 10 on
    // each side.
    const LONG left = area.left + (area.right - area.left - frame.cx) / 2;
    const LONG top = area.top + (area.bottom - area.top - frame.cy) / 2;
    return {left, top, left + frame.cx, top + frame.cy};
}

RECT CentredOnWorkArea(SIZE frame) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return CentredIn(work, frame);
}

SIZE FrameSize(HWND window, SIZE client) {
    RECT frame{0, 0, client.cx, client.cy};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, ::GetDpiForWindow(window));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void Place(HWND window, RECT place) {
    ::SetWindowPos(window, nullptr, place.left, place.top, std::max(place.right - place.left, 0L),
                   std::max(place.bottom - place.top, 0L), SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceCentred(HWND window, SIZE client) {
    Place(window, CentredOnWorkArea(FrameSize(window, client)));
}

void TakeSuggestedFrame(HWND window, LPARAM suggested) {
    // WM_DPICHANGED's lParam points at a RECT in screen coordinates.
    Place(window, *reinterpret_cast<const RECT*>(suggested));
}

}  // namespace win32
