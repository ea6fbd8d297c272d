// The texts that tell the user why a step did not go ahead: one place for every message the
// generation and the saving of a program can show, so that a window and a command line say the
// same thing.
//
// The texts are UTF-8; a caller converts them for its screen (the window with
// QString::fromUtf8, a terminal prints them as they are). Nothing here shows anything.
//
//   kMissingInputMessage     -> "请填全信息！"
//   TooManyPassesMessage()   -> "下刀次数超过10000，请加大下刀量！"
#pragma once

#include <string>
#include <string_view>

namespace form {

// A parameter box other than the corner radius is empty.
inline constexpr std::string_view kMissingInputMessage = "请填全信息！";

// Saving was asked for while there is no program to save.
inline constexpr std::string_view kNoProgramMessage = "未生成G代码！";

// Saving failed; the path of the file follows.
inline constexpr std::string_view kSaveFailedMessage = "保存失败：";

// The depth needs more passes than gcode::kMaxPassCount; the limit is written from that constant.
std::string TooManyPassesMessage();

}  // namespace form
