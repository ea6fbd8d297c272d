// The message box of the program: captioned "信息：", the message in the program's font (the
// system's message box cannot take a font), one button, "确定", and no icon. Enter, Esc, the
// button and the close box all just end it. It is centred on the work area and, while it is
// shown, no other window of the program takes input.
//
// The question box is the same box with two buttons, form::kContinueCaption and
// form::kCancelCaption, the cancel button the default: Enter, Esc and the close box all cancel.
//
// Example: ShowMessage(mainWindow, L"请填全信息！") returns once the user has closed the box;
// a message too long for one line wraps, a long path within it too. Confirm(mainWindow,
// question) returns true only after a click on 继续 (or Alt+Y).
#pragma once

#include <windows.h>

#include <string_view>

namespace win32 {

void ShowMessage(HWND owner, std::wstring_view message);
bool Confirm(HWND owner, std::wstring_view question);

}  // namespace win32
