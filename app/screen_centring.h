// Where a top-level window first appears: its outer frame, borders and title bar included,
// centred on the whole primary screen (the taskbar counts as screen, the work area does not
// matter). Both offsets are halved in integers, rounding toward zero.
//
// CentredTopLeft takes the screen's rectangle and the frame's size and gives the frame's
// top-left corner; it has no state. Example: a 629 x 470 frame on a 1280 x 800 screen at (0, 0)
// goes to (325, 165).
//
// CentreOnPrimaryScreen places a window that is not shown yet. The frame's size is known only
// once the window manager has framed the window, so the window goes first where its client
// area alone would be centred, and at its first exposure, before anything is painted, it moves
// to where its frame is centred. Without a window manager the two places are the same. It
// never shows, resizes or raises the window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace app {

QPoint CentredTopLeft(const QRect& screen, const QSize& frame);

void CentreOnPrimaryScreen(QWidget& window);

}  // namespace app
