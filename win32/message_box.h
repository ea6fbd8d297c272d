// The message box of the program: captioned "信息：", the message in the program's font (the
// system's message box cannot take a font), one button, "确定", and no icon. Enter, Esc, the
// button and the close box all just end it. It is centred on the work area and, while it is
// shown, no other window of the program takes input.
//
// Example: ShowMessage(mainWindow, L"请填全信息！") returns once the user has closed the box;
// a message too long for one line wraps, a long path within it too.
#pragma once

#include <windows.h>

#include <string_view>

namespace win32 {

void ShowMessage(HWND owner, std::wstring_view message);

}  // namespace win32
