/*
 * Places the preview frame by pure rectangle arithmetic: three tiers across (beside the form,
 * right of the controls, against the screen's right edge), then one rule down.
 */
#include "app/preview_placement.h"

#include <algorithm>

namespace app {

QRect PlacePreview(const QRect& screen, const QRect& form, const QRect& controls,
                   const QSize& preferred, const QSize& minimum) {
    const int screenEnd = screen.x() + screen.width();
    const int formEnd = form.x() + form.width();
    const int roomRight = screenEnd - formEnd - kPreviewGap;
    const int roomLeft = form.x() - screen.x() - kPreviewGap;
    const int roomBeside = std::max(roomRight, roomLeft);
    const int controlsEnd = controls.x() + controls.width() + kPreviewGap;

    int x = 0;
    int width = 0;
    if (roomBeside >= minimum.width()) {
        width = std::min(preferred.width(), roomBeside);
        // The right side wins a tie.
        x = roomRight >= roomLeft ? formEnd + kPreviewGap : form.x() - kPreviewGap - width;
    } else if (screenEnd - controlsEnd >= minimum.width()) {
        // The G-code box can be covered for a while: the preview shows what it holds.
        x = controlsEnd;
        width = std::min(preferred.width(), screenEnd - controlsEnd);
    } else {
        width = std::max(minimum.width(), std::min(preferred.width(), screen.width()));
        x = screenEnd - width;
    }

    const int height = std::max(minimum.height(), std::min(preferred.height(), screen.height()));
    // In the header's example, 782 fits in 1024, so y = max(0, min(268, 0 + 1024 - 782)) = 242.
    const int y = std::max(screen.y(), std::min(form.y(), screen.y() + screen.height() - height));
    return {x, y, width, height};
}

}  // namespace app
