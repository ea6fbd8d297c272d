/*
 * The command line's shared messages, with the pass limit written into the text rather than
 * formatted.
 */
#pragma once
#include <string>
#include <string_view>
namespace cli {
inline constexpr std::string_view kInputMissingMessage = "请填全信息！";
inline constexpr std::string_view kSaveFailedMessage = "保存失败：";
inline std::string TooManyPassesMessage() {
    return "下刀次数超过10000，请加大下刀量！";
}
}  // namespace cli
