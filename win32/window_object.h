// The C++ object behind a window of this program: handed to CreateWindowExW as the creation
// parameter, kept in the window's user data from WM_NCCREATE on, and null for the messages
// that come before it (WM_GETMINMAXINFO is the first), which go to the default procedure.
//
//   ::CreateWindowExW(..., this);                      // in MainWindow
//   MainWindow* self = WindowObject<MainWindow>(window, message, lParam);   // in its procedure
#pragma once

#include <windows.h>

namespace win32 {

template <class Object>
Object* WindowObject(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<Object*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace win32
