#include <iconv.h>

#include <cerrno>

#include "opening/utf8_text.h"

namespace opening {

std::optional<gcode::CodePageText> Utf8ToText(std::string_view utf8) {
    // GB18030 holds every character, so a conversion only fails on bytes that are not UTF-8.
    const iconv_t converter = iconv_open("GB18030", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A character takes at most four bytes in either encoding.
    gcode::CodePageText text(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    const bool converted =
        iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted) return std::nullopt;
    text.resize(text.size() - outLeft);
    return text;
}

}  // namespace opening
