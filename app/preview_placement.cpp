#include "app/preview_placement.h"

#include <algorithm>

namespace app {

QRect PlacePreview(const QRect& screen, const QRect& form, const QRect& programBox,
                   const QSize& preferred, const QSize& minimum) {
    const int screenEnd = screen.x() + screen.width();
    const int formEnd = form.x() + form.width();
    const int roomRight = screenEnd - formEnd - kPreviewGap;
    const int roomLeft = form.x() - screen.x() - kPreviewGap;
    const int roomBeside = std::max(roomRight, roomLeft);

    int x = screen.x();
    int width = 0;
    if (roomBeside >= minimum.width()) {
        width = std::min(preferred.width(), roomBeside);
        x = roomRight >= roomLeft ? formEnd + kPreviewGap : form.x() - kPreviewGap - width;
    } else {
        // The parameter column can be covered for a while; the program it draws cannot.
        const int roomBeforeBox = programBox.x() - kPreviewGap - screen.x();
        width = std::min(preferred.width(), std::max(minimum.width(), roomBeforeBox));
    }

    const int height = std::max(minimum.height(), std::min(preferred.height(), screen.height()));
    const int y = std::max(screen.y(), std::min(form.y(), screen.y() + screen.height() - height));
    return {x, y, width, height};
}

}  // namespace app
