/*
 * Converts whole strings between UTF-16 and either the text code page or UTF-8. Each conversion
 * calls the Windows API twice: first with no buffer to learn the length, then to fill a string of
 * exactly that length. The code page is chosen once, on first use: GB18030 where the system has
 * it, 936 otherwise.
 */
#include "winapi/wide_text.h"

#include <windows.h>

namespace winapi {

namespace {

constexpr UINT kGb18030 = 54936;
constexpr UINT kSimplifiedChinese = 936;

UINT TextCodePage() {
    // A static local is set once, on the first call, so IsValidCodePage runs only once.
    static const UINT codePage = ::IsValidCodePage(kGb18030) ? kGb18030 : kSimplifiedChinese;
    return codePage;
}

// GB18030 takes no flags; for 936, no best fit: a "²" must not turn into a 2.
DWORD ToTextFlags() {
    return TextCodePage() == kGb18030 ? 0 : WC_NO_BEST_FIT_CHARS;
}

}  // namespace

std::wstring TextToWide(std::string_view text) {
    // Empty input returns at once, so neither call ever gets a length of zero.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int wideLength =
        ::MultiByteToWideChar(TextCodePage(), 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(TextCodePage(), 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

gcode::CodePageText WideToText(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int wideLength = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(TextCodePage(), ToTextFlags(), wide.data(), wideLength,
                                             nullptr, 0, nullptr, nullptr);
    gcode::CodePageText text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(TextCodePage(), ToTextFlags(), wide.data(), wideLength, text.data(),
                          length, nullptr, nullptr);
    return text;
}

namespace {

// Zero for bytes that are not UTF-8 when `strict`.
std::wstring FromUtf8(std::string_view utf8, bool strict, int& converted) {
    // With MB_ERR_INVALID_CHARS a byte that is not UTF-8 makes the call return 0; without it the
    // byte becomes U+FFFD.
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(utf8.size());
    converted = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(converted), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), length, wide.data(), converted);
    return wide;
}

}  // namespace

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    int converted = 0;
    std::wstring wide = FromUtf8(utf8, true, converted);
    // Nonempty input that decodes yields at least one character, so a count of 0 can only mean
    // bytes that are not UTF-8.
    if (converted == 0) return std::nullopt;
    return wide;
}

std::wstring Utf8ToWideReplacing(std::string_view utf8) {
    int converted = 0;
    return utf8.empty() ? std::wstring() : FromUtf8(utf8, false, converted);
}

}  // namespace winapi
