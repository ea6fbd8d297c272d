// The dialog that asks for one line of text, a file name: the caption is its only text besides
// the buttons. A bordered edit box holds the proposal, all of it selected, so the first key
// typed replaces it; below it "确认输入(&O)", the default button, and "取消(&C)". Enter or
// Alt+O accepts; Esc, Alt+C or the close box cancel. It is centred on the work area and, while
// it is shown, no other window of the program takes input.
//
// Example: AskText(mainWindow, L"请输入文件名", L"G代码") -> L"G代码" when the user presses
// Enter at once, L"part 1" after typing "part 1" and Enter, L"" after deleting the text and
// pressing Enter, nothing after Esc.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

std::optional<std::wstring> AskText(HWND owner, std::wstring_view caption,
                                    std::wstring_view initial);

}  // namespace win32
