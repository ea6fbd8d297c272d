// The whole text of a window or control, as UTF-16: an edit box's content, a caption.
//   WindowText(editHoldingG代码) -> L"G代码"
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
    // The length may be more than the text (it counts conservatively); the copy says how much.
    const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace win32
