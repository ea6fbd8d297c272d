// A program file as the G-code box's text: the one rule by which every window opens a file.
//
// The bytes are read as UTF-8 when they are valid UTF-8 (a leading byte order mark dropped),
// otherwise as GB18030, the code page of Text; either way the box gets Text with its lines
// ended by CR LF, whatever ends them in the file (LF, CR or CR LF). A file that is neither, that
// holds a NUL byte, or that cannot be read is refused with the reason, and nothing is given.
// Pure but for the one read of the file; no state; never throws except std::bad_alloc.
//
//   ProgramFromBytes("G0 X1\nM30\n")                 -> "G0 X1\r\nM30\r\n"
//   ProgramFromBytes("(\xE4\xBB\xA3)")               -> "(\xB4\xFA)"   (代, UTF-8 to GB18030)
//   ProgramFromBytes("(\xB4\xFA)")                   -> "(\xB4\xFA)"   (代, already GB18030)
//   ProgramFromBytes("G0\0X1")                       -> Refusal::HoldsNul
//   ProgramFromBytes("\xFF\xFF")                     -> Refusal::NotText
//   ReadProgramFile("/no/such.nc")                   -> Refusal::Unreadable
//   RefusalMessage(Refusal::NotText) -> "不是文本文件（既不是 UTF-8 也不是 GB18030）："
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <variant>

#include "gcode/text/text.h"

namespace opening {

// The endings of the files an open dialog offers first and the desktop knows as programs; any
// other file opens too, by the same rule.
inline constexpr std::array<std::string_view, 6> kProgramFileEndings = {"nc",  "ngc",   "tap",
                                                                        "cnc", "gcode", "txt"};

enum class Refusal {
    Unreadable,  // missing, a folder, no permission, a read error
    HoldsNul,    // a NUL byte: a binary file, or UTF-16
    NotText,     // neither valid UTF-8 nor valid GB18030
};

using Opened = std::variant<gcode::CodePageText, Refusal>;

Opened ProgramFromBytes(std::string_view bytes);
Opened ReadProgramFile(const std::filesystem::path& path);

// The message a window shows, UTF-8, to be followed by the file's path.
std::string_view RefusalMessage(Refusal refusal);

// Whether the bytes are UTF-8 as the standard defines it (no overlong forms, no surrogates,
// nothing above U+10FFFF), or GB18030 in its one-, two- and four-byte forms.
bool IsUtf8(std::string_view bytes);
bool IsGb18030(std::string_view bytes);

}  // namespace opening
