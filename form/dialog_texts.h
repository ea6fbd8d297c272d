// The words of the modal dialogs, the same in every window (UTF-8).
//
// The message box is captioned kMessageCaption and has one OK button; the question box has the
// same caption and two buttons, kContinueCaption and kCancelCaption (the default); the name dialog
// carries its caller's question as its caption (kUntitledQuestion when that is empty) and two
// buttons, kAcceptCaption (the default) and kCancelCaption, whose "&" marks the access key.
//   kMessageCaption -> "信息："        kAcceptCaption -> "确认输入(&O)"  (Alt+O accepts)
#pragma once

#include <string_view>

namespace form {

inline constexpr std::string_view kMessageCaption = "信息：";
inline constexpr std::string_view kUntitledQuestion = "请输入：";
inline constexpr std::string_view kAcceptCaption = "确认输入(&O)";
inline constexpr std::string_view kCancelCaption = "取消(&C)";
inline constexpr std::string_view kContinueCaption = "继续(&Y)";

// The file dialog of Ctrl+O: its caption and the names of its two filters, the program files
// (opening::kProgramFileEndings) and every file.
inline constexpr std::string_view kOpenCaption = "打开G代码文件";
inline constexpr std::string_view kProgramFilesFilter = "G代码文件";
inline constexpr std::string_view kAllFilesFilter = "所有文件";

}  // namespace form
