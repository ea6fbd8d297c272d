#include <windows.h>

#include <string>

#include "cli/utf8_text.h"

namespace cli {

namespace {

// Code page 936 rather than GB18030 (54936), which wine lacks. Every character a number text is
// made of (ASCII and full-width digits, signs, points, blanks) has the same bytes in both; any
// other character ends the number in either, so the window and the command line read the same
// value. No best fit: a "²" must not turn into a 2.
constexpr UINT kCodePage = 936;

}  // namespace

std::optional<gcode::Text> Utf8ToText(std::string_view utf8) {
    if (utf8.empty()) return gcode::Text();
    const int utf8Length = static_cast<int>(utf8.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Length, nullptr, 0);
    if (wideLength == 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Length, wide.data(),
                          wideLength);
    const int textLength = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                                 wideLength, nullptr, 0, nullptr, nullptr);
    gcode::Text text(static_cast<std::size_t>(textLength), '\0');
    ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, text.data(),
                          textLength, nullptr, nullptr);
    return text;
}

}  // namespace cli
