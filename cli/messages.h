// The messages the command line shares with the window, word for word, in UTF-8.
//   TooManyPassesMessage() -> "下刀次数超过10000，请加大下刀量！"
#pragma once

#include <string>
#include <string_view>

#include "gcode/contour_generator.h"

namespace cli {

inline constexpr std::string_view kInputMissingMessage = "请填全信息！";
inline constexpr std::string_view kSaveFailedMessage = "保存失败：";

// The limit is formatted from the generator's own constant.
inline std::string TooManyPassesMessage() {
    return "下刀次数超过" + std::to_string(gcode::kMaxPassCount) + "，请加大下刀量！";
}

}  // namespace cli
