/*
 * Computes the preview frame by trying three horizontal placements in turn (beside the form, right
 * of the controls, against the screen's right edge), then fits height and top to the screen.
 */
#include "scene/preview_placement.h"

#include <algorithm>

namespace scene {

ScreenRect PlacePreview(const ScreenRect& screen, const ScreenRect& form,
                        const ScreenRect& controls, ScreenSize preferred, ScreenSize minimum) {
    const int roomRight = screen.right - form.right - kPreviewGap;
    const int roomLeft = form.left - kPreviewGap - screen.left;
    const int roomBeside = std::max(roomRight, roomLeft);
    const int rightOfControls = controls.right + kPreviewGap;

    int left = 0;
    int width = 0;
    if (roomBeside >= minimum.width) {
        width = std::min(preferred.width, roomBeside);
        // On a tie the right side wins; a left placement ends kPreviewGap short of the form.
        left = roomRight >= roomLeft ? form.right + kPreviewGap : form.left - kPreviewGap - width;
    } else if (screen.right - rightOfControls >= minimum.width) {
        // The G-code box can be covered for a while: the preview shows what it holds.
        left = rightOfControls;
        width = std::min(preferred.width, screen.right - rightOfControls);
    } else {
        // The minimum wins over the screen's width, so on a screen narrower than the minimum, left
        // falls before screen.left.
        width = std::max(minimum.width, std::min(preferred.width, screen.Width()));
        left = screen.right - width;
    }

    const int height = std::max(minimum.height, std::min(preferred.height, screen.Height()));
    // Raised until the bottom fits, but screen.top wins when height exceeds the screen.
    const int top = std::max(screen.top, std::min(form.top, screen.bottom - height));
    return {left, top, left + width, top + height};
}

}  // namespace scene
