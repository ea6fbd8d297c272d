/*
 * Keeps the operator's zoom and pan only when both scenes exist and have equal bounds.
 */
#include "scene/preview_layout.h"

namespace scene {

ViewState KeptView(const ViewState& state, const ToolpathScene* before,
                   const ToolpathScene* after) {
    if (before == nullptr || after == nullptr || !(before->bounds == after->bounds)) return {};
    return state;
}

}  // namespace scene
