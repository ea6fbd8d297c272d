/*
 * Converts UTF-8 to gcode::Text by way of UTF-16; gives nothing when Utf8ToWide gives nothing.
 */
#include "cli/utf8_text.h"
#include "wide_text/wide_text.h"

namespace cli {

std::optional<gcode::Text> Utf8ToText(std::string_view utf8) {
    const std::optional<std::wstring> wide = wide_text::Utf8ToWide(utf8);
    if (!wide) return std::nullopt;
    return wide_text::WideToText(*wide);
}

}  // namespace cli
