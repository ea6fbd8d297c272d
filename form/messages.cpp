/*
 * Builds the too-many-passes message, writing the limit from gcode::kMaxPassCount.
 */
#include "form/messages.h"

#include "gcode/contour/contour_generator.h"

namespace form {

std::string TooManyPassesMessage() {
    return "下刀次数超过" + std::to_string(gcode::kMaxPassCount) + "，请加大下刀量！";
}

}  // namespace form
