/*
 * Builds the operator message that quotes the pass limit kMaxPassCount.
 */
#include "gcode/messages.h"

#include "gcode/contour_generator.h"

namespace gcode {

std::string TooManyPassesMessage() {
    return "下刀次数超过" + std::to_string(kMaxPassCount) + "，请加大下刀量！";
}

}  // namespace gcode
