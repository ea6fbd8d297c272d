#include <cstdint>

#include "opening/utf8_text.h"
#include "winapi/wide_text.h"

namespace opening {

namespace {

// GB18030's four-byte form of a character beyond the BMP, which follows from its number: some
// systems' code page tables (wine's among them) stop at the BMP and would give "?".
void AppendBeyondBmp(char32_t character, gcode::CodePageText& text) {
    std::uint32_t index = 189000 + (character - 0x10000);  // 0x90308130 is U+10000
    const char bytes[] = {
        static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
    text.append(bytes, sizeof bytes);
}

}  // namespace

std::optional<gcode::CodePageText> Utf8ToText(std::string_view utf8) {
    const std::optional<std::wstring> wide = winapi::Utf8ToWide(utf8);
    if (!wide) return std::nullopt;
    // Runs within the BMP through the system's code page; surrogate pairs by their number.
    gcode::CodePageText text;
    std::size_t run = 0;
    for (std::size_t i = 0; i < wide->size(); ++i) {
        const wchar_t high = (*wide)[i];
        if (high < 0xD800 || high > 0xDBFF || i + 1 == wide->size()) continue;
        const wchar_t low = (*wide)[i + 1];
        if (low < 0xDC00 || low > 0xDFFF) continue;
        text += winapi::WideToText(std::wstring_view(*wide).substr(run, i - run));
        AppendBeyondBmp(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                            (static_cast<char32_t>(low) - 0xDC00),
                        text);
        run = ++i + 1;
    }
    text += winapi::WideToText(std::wstring_view(*wide).substr(run));
    return text;
}

}  // namespace opening
