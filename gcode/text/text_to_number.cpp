// TextToNumber: the number a typed text starts with. The grammar (blanks, full-width forms, the
// exponent letters d and D) is scanned here; the decimal value is read by fast_float, which
// rounds to nearest whatever the caller's floating-point mode (std::from_chars follows the mode
// on glibc) and gives infinities and zeros of the right sign beyond the range of a double.
#include <fast_float/fast_float.h>

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "gcode/text/numeric_text.h"

namespace gcode {

namespace {

constexpr int kEndOfNumber = -1;

// The character at `pos` after full-width folding, and how many bytes it takes. A lead byte
// (0x80 or above) pairs with the byte after it: the ideographic space folds to a blank and
// A3A1..A3FE to the ASCII character 0x21..0x7E; every other pair, and a lone lead byte at
// the end, can never be part of a number, so it ends the scan.
struct FoldedChar {
    int ch;
    std::size_t width;
};

FoldedChar FoldAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {kEndOfNumber, 0};
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1};
    if (pos + 1 >= text.size()) return {kEndOfNumber, 0};
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    if (lead == 0xA1 && trail == 0xA1) return {' ', 2};
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return {trail - 0x80, 2};
    return {kEndOfNumber, 0};
}

bool IsBlank(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsExponentLetter(int c) {
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

// Where the number of a text lies, as the scanner found it.
struct NumberSpan {
    bool found = false;
    bool negative = false;
    std::size_t begin = 0;   // first byte after the sign
    std::size_t end = 0;     // one past the last byte of the number
    bool plainAscii = true;  // no folded pair and no d/D exponent letter inside
};

NumberSpan ScanNumber(std::string_view text) {
    NumberSpan span;
    std::size_t pos = 0;
    FoldedChar c = FoldAt(text, pos);
    while (IsBlank(c.ch)) {
        pos += c.width;
        c = FoldAt(text, pos);
    }
    if (c.ch == '+' || c.ch == '-') {
        span.negative = c.ch == '-';
        pos += c.width;
        c = FoldAt(text, pos);
    }
    span.begin = pos;

    bool digits = false;
    bool inFraction = false;
    for (;; pos += c.width, c = FoldAt(text, pos)) {
        if (IsDigit(c.ch)) {
            digits = true;
        } else if (c.ch == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
        if (c.width == 2) span.plainAscii = false;
    }
    if (!digits) return span;
    span.found = true;
    span.end = pos;

    if (IsExponentLetter(c.ch)) {
        const bool letterIsD = c.ch == 'd' || c.ch == 'D';
        bool folded = c.width == 2;
        std::size_t p = pos + c.width;
        FoldedChar e = FoldAt(text, p);
        if (e.ch == '+' || e.ch == '-') {
            folded = folded || e.width == 2;
            p += e.width;
            e = FoldAt(text, p);
        }
        bool exponentDigits = false;
        for (; IsDigit(e.ch); p += e.width, e = FoldAt(text, p)) {
            exponentDigits = true;
            folded = folded || e.width == 2;
        }
        if (exponentDigits) {
            span.end = p;
            span.plainAscii = span.plainAscii && !folded && !letterIsD;
        }
    }
    return span;
}

// The unsigned number of the span as plain ASCII that fast_float reads: full-width forms
// folded and the exponent letters d and D written as e.
std::string FoldedNumber(std::string_view text, const NumberSpan& span) {
    std::string ascii;
    ascii.reserve(span.end - span.begin);
    for (std::size_t pos = span.begin; pos < span.end;) {
        const FoldedChar c = FoldAt(text, pos);
        ascii.push_back(IsExponentLetter(c.ch) ? 'e' : static_cast<char>(c.ch));
        pos += c.width;
    }
    return ascii;
}

// The nearest double to the decimal number that fills [first, last) exactly: the scan has
// already checked the grammar, so the reading cannot stop early.
double DecimalValue(const char* first, const char* last) {
    double value = 0.0;
    [[maybe_unused]] const auto result = fast_float::from_chars(first, last, value);
    assert(result.ec == std::errc{} && result.ptr == last);
    return value;
}

// The common case of a plain ASCII number, read by fast_float alone: the scan is only needed
// when the reading stops in front of something that may still continue the number under the
// wider grammar (a lead byte that may fold to a digit or sign, an exponent letter whose digits
// may be full-width, the letters d and D). fast_float reads no sign but the minus, no blank,
// and "inf" or "nan" only where no digit or point leads, which is refused before.
bool ReadPlainNumber(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlank(static_cast<unsigned char>(*p))) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !(IsDigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
    const auto result = fast_float::from_chars(p, end, value);
    if (result.ec != std::errc{}) return false;
    if (result.ptr != end) {
        const auto next = static_cast<unsigned char>(*result.ptr);
        if (next >= 0x80 || IsExponentLetter(next)) return false;
    }
    if (negative) value = -value;
    return true;
}

}  // namespace

double TextToNumber(std::string_view text) {
    double plain;
    if (ReadPlainNumber(text, plain)) return plain;

    const NumberSpan span = ScanNumber(text);
    if (!span.found) return 0.0;
    double magnitude;
    if (span.plainAscii) {
        magnitude = DecimalValue(text.data() + span.begin, text.data() + span.end);
    } else {
        const std::string ascii = FoldedNumber(text, span);
        magnitude = DecimalValue(ascii.data(), ascii.data() + ascii.size());
    }
    return span.negative ? -magnitude : magnitude;
}

}  // namespace gcode
