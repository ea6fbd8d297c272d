#include "win32/window_placement.h"

#include <algorithm>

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

RECT PlacePreview(const RECT& work, const RECT& form, const RECT& controls, SIZE preferred,
                  SIZE minimum) {
    const LONG rightRoom = work.right - form.right - kPreviewGap;
    const LONG leftRoom = form.left - kPreviewGap - work.left;
    LONG left = 0;
    LONG width = 0;
    if (std::max(rightRoom, leftRoom) >= minimum.cx) {
        width = std::min(preferred.cx, std::max(rightRoom, leftRoom));
        left = rightRoom >= leftRoom ? form.right + kPreviewGap : form.left - kPreviewGap - width;
    } else if (work.right - controls.right - kPreviewGap >= minimum.cx) {
        left = controls.right + kPreviewGap;
        width = std::min(preferred.cx, work.right - left);
    } else {
        width = std::min(preferred.cx, work.right - work.left);
        left = work.right - width;
    }
    const LONG height = std::min(preferred.cy, work.bottom - work.top);
    const LONG top = std::max(work.top, std::min(form.top, work.bottom - height));
    return {left, top, left + width, top + height};
}

}  // namespace win32
