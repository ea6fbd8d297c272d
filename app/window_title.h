// A top-level window whose title bar shows no text. An empty Qt title is not enough: on X11 Qt
// writes the application's name into _NET_WM_NAME whenever the title is empty, and window
// managers draw that name. So both X11 names, WM_NAME and _NET_WM_NAME, are written empty on
// the native window.
//
// Takes a window that is not shown yet (it creates the native window if needed, so that the
// window manager never sees a name). Example: after LeaveTitleEmpty(window) and show(),
// `xprop WM_NAME _NET_WM_NAME` on the window prints both as empty strings. On platforms other
// than X11 it only sets the empty Qt title. It never shows the window, and a later
// setWindowTitle gives the window a name again.
#pragma once

class QWidget;

namespace app {

void LeaveTitleEmpty(QWidget& window);

}  // namespace app
