// A top-level window whose title bar shows no text. An empty Qt title is not enough: on X11 Qt
// writes the application's name into _NET_WM_NAME whenever the title is empty, and window
// managers draw that name. Empty names are not enough either: a window manager takes an empty
// name for a missing one and draws a placeholder ("Unnamed Window") instead. So the native
// window gets _NET_WM_NAME empty and WM_NAME a single space: a manager that reads the empty
// _NET_WM_NAME draws nothing, and one that passes over it falls back to the space, which draws
// as nothing too.
//
// Takes a window that is not shown yet (it creates the native window if needed, so that the
// window manager never sees a name). Example: after LeaveTitleEmpty(window) and show(),
// `xprop WM_NAME _NET_WM_NAME` on the window prints `WM_NAME(STRING) = " "` and
// `_NET_WM_NAME(UTF8_STRING) = `, and the window's windowTitle() is empty. On platforms other
// than X11 it only sets the empty Qt title. It never shows the window, and a later
// setWindowTitle gives the window a name again.
#pragma once

class QWidget;

namespace app {

void LeaveTitleEmpty(QWidget& window);

}  // namespace app
