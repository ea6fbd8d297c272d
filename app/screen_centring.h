// Where a top-level window first appears: its outer frame, borders and title bar included,
// centred on the whole primary screen (the taskbar counts as screen, the work area does not
// matter), or wherever a caller's rule puts the frame. Centring halves both offsets in
// integers, rounding toward zero.
//
// CentredTopLeft takes the screen's rectangle and the frame's size and gives the frame's
// top-left corner; it has no state. Example: a 629 x 470 frame on a 1280 x 800 screen at (0, 0)
// goes to (325, 165).
//
// PlaceFrame places a window that is not shown yet by its frame: `place` takes the frame's
// margins and gives the frame's rectangle. The margins are known only once the window manager
// has framed the window, so the window goes first where the rectangle puts it without margins,
// and at its first exposure, before anything is painted, `place` is asked again with the real
// margins and the window moves (and resizes, if the size changed) to match. Without a window
// manager the two places are the same. CentreOnPrimaryScreen is PlaceFrame with the window's
// own size, centred. Neither ever shows or raises the window.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace app {

QPoint CentredTopLeft(const QRect& screen, const QSize& frame);

void PlaceFrame(QWidget& window, std::function<QRect(const QMargins& frameMargins)> place);

void CentreOnPrimaryScreen(QWidget& window);

}  // namespace app
