// The program's CodePageText (Simplified Chinese code page bytes) and UTF-8 as the UTF-16 strings
// of the Windows API, for the Windows build only: the window, its dialogs and the command line
// convert here and nowhere else, so nothing depends on the system's ANSI code page.
//
// Takes and gives whole strings; never fails and keeps no state. CodePageText is GB18030 (code page
// 54936) where the system has it and code page 936 where it does not (wine); the two agree byte
// for byte wherever 936 has a character, which covers every character a number text is made of.
// A character the code page lacks becomes "?", never a look-alike ("²" does not turn into "2").
// UTF-8 typed by a user that does not decode gives nothing; the program's own words (always
// UTF-8) are shown with U+FFFD for a byte that does not decode.
//   TextToWide("G\xB4\xFA\xC2\xEB")   -> L"G代码"
//   WideToText(L"１２毫米")           -> "\xA3\xB1\xA3\xB2\xBA\xC1\xC3\xD7"
//   Utf8ToWide("１２毫米")            -> L"１２毫米"
//   Utf8ToWide("\xFF")                -> nothing
//   Utf8ToWideReplacing("信息：")             -> L"信息："
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gcode/text/text.h"

namespace winapi {

std::wstring TextToWide(std::string_view text);
gcode::CodePageText WideToText(std::wstring_view wide);

std::optional<std::wstring> Utf8ToWide(std::string_view utf8);
std::wstring Utf8ToWideReplacing(std::string_view utf8);

}  // namespace winapi
