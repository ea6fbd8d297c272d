// The words of the two modal dialogs, the same in every window (UTF-8).
//
// The message box is captioned kMessageCaption and has one OK button; the name dialog carries
// its caller's question as its caption (kUntitledQuestion when that is empty) and two buttons,
// kAcceptCaption (the default) and kCancelCaption, whose "&" marks the access key.
//   kMessageCaption -> "信息："        kAcceptCaption -> "确认输入(&O)"  (Alt+O accepts)
#pragma once

#include <string_view>

namespace form {

inline constexpr std::string_view kMessageCaption = "信息：";
inline constexpr std::string_view kUntitledQuestion = "请输入：";
inline constexpr std::string_view kAcceptCaption = "确认输入(&O)";
inline constexpr std::string_view kCancelCaption = "取消(&C)";

}  // namespace form
