/*
 * Fills one window class for the running module with the arrow cursor and registers it; the kind
 * decides the style, the icon, the background and the extra window bytes.
 */
#include "win32/window_class.h"

namespace win32 {

namespace {

constexpr int kIconId = 1;  // the icon's number in resources.rc

}  // namespace

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, WindowKind kind) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    // A pane gets double-click messages and no background brush, so Windows erases nothing behind
    // it.
    if (kind == WindowKind::Pane) {
        windowClass.style = CS_DBLCLKS;  // no background: every pixel is painted
    } else {
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    }
    // DefDlgProc needs DLGWINDOWEXTRA bytes in each window of its class.
    if (kind == WindowKind::Dialog) windowClass.cbWndExtra = DLGWINDOWEXTRA;
    ::RegisterClassExW(&windowClass);
}

}  // namespace win32
