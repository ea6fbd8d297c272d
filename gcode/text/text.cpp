/*
 * Implements the byte-string operations declared in text.h directly on std::string_view, without
 * looking at characters or the locale.
 */
#include "gcode/text/text.h"

#include <algorithm>
#include <cstring>

namespace gcode {

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares bytes as unsigned char; an empty view may carry a null pointer, which memcmp
    // must not receive even with length zero.
    const int bytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (bytes != 0) return bytes < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    // With all common bytes equal, the shorter text is a prefix of the other and sorts first.
    return a.size() < b.size() ? -1 : 1;
}

std::size_t TextLength(std::string_view text) {
    return text.size();
}

CodePageText JoinTexts(std::initializer_list<std::string_view> pieces) {
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    CodePageText joined;
    joined.reserve(total);
    for (std::string_view piece : pieces) joined.append(piece);
    return joined;
}

std::vector<std::byte> TextToBytes(std::string_view text) {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return std::vector<std::byte>(first, first + text.size());
}

}  // namespace gcode
