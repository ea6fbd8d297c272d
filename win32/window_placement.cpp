#include "win32/window_placement.h"

namespace win32 {

RECT CentredIn(const RECT& area, SIZE frame) {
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

void PlaceCentred(HWND window, SIZE client) {
    const RECT frame = CentredOnWorkArea(FrameSize(window, client));
    ::SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TakeSuggestedFrame(HWND window, LPARAM suggested) {
    const RECT& frame = *reinterpret_cast<const RECT*>(suggested);
    ::SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win32
