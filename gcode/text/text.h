// CodePageText, the byte string every part of the program passes around, and the few operations on
// it that the rest builds on.
//
// Takes and gives byte strings; never converts a character, never looks at the locale, never
// keeps state. A caller that needs characters (a window, a terminal) converts at its own edge.
//
//   CompareText("", " ")                  -> -1  (a text t is empty when CompareText(t, "") == 0)
//   JoinTexts({"G01 X", "106", " Y0"})    -> "G01 X106 Y0"
//   TextLength("12\xBA\xC1\xC3\xD7")      -> 6   (12毫米: bytes, not characters)
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gcode {

// A byte string in the Simplified Chinese code page (GB18030, which agrees byte for byte with
// code page 936 wherever that has a character). ASCII is one byte; a Chinese or full-width
// character is two, the first of them 0x80 or above. It never holds a zero byte, and an
// absent text is simply the empty one.
using CodePageText = std::string;

// -1, 0 or 1, comparing byte by byte as unsigned values; a prefix is smaller.
int CompareText(std::string_view a, std::string_view b);

// The number of bytes.
std::size_t TextLength(std::string_view text);

// The pieces one after the other, built in a single allocation.
CodePageText JoinTexts(std::initializer_list<std::string_view> pieces);

// The bytes of the text, nothing added and nothing converted.
std::vector<std::byte> TextToBytes(std::string_view text);

}  // namespace gcode
