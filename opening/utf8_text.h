// UTF-8 from outside (a command-line argument, a program file) as the program's CodePageText,
// the form the window's boxes give.
//
// Utf8ToText takes UTF-8 bytes and gives the same characters in the code page of CodePageText, or
// nothing when the bytes are not UTF-8. Characters the code page lacks become something that
// is neither a digit, a sign, a point nor a blank, so the number a text starts with, and whether
// it is empty, read as they do in the window. Never throws for bad input; no state.
//   Utf8ToText("１２毫米") -> "\xA3\xB1\xA3\xB2\xBA\xC1\xC3\xD7"   (full-width 1, 2, then 毫米)
//   Utf8ToText("12mm")     -> "12mm"
//   Utf8ToText("\xFF")     -> nothing
#pragma once

#include <optional>
#include <string_view>

#include "gcode/text/text.h"

namespace opening {

std::optional<gcode::CodePageText> Utf8ToText(std::string_view utf8);

}  // namespace opening
