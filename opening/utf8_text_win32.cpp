#include "opening/utf8_text.h"
#include "winapi/wide_text.h"

namespace opening {

std::optional<gcode::CodePageText> Utf8ToText(std::string_view utf8) {
    const std::optional<std::wstring> wide = winapi::Utf8ToWide(utf8);
    if (!wide) return std::nullopt;
    return winapi::WideToText(*wide);
}

}  // namespace opening
