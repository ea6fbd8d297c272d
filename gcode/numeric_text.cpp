#include "gcode/numeric_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "gcode/wide_integer.h"

namespace gcode {

// ---------------------------------------------------------------------------------------------
// TextToNumber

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
    // Decimal exponent of the first non-zero mantissa digit plus the written exponent,
    // saturated; decides between zero and infinity when the value leaves the double range.
    std::int64_t magnitude = 0;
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

    std::size_t digits = 0;
    std::int64_t integerDigits = 0;  // significant digits before the point
    std::int64_t fractionZeros = 0;  // zeros after the point before the first non-zero digit
    bool nonZeroSeen = false;
    bool inFraction = false;
    constexpr std::int64_t kSaturation = std::int64_t{1} << 40;
    for (;; pos += c.width, c = FoldAt(text, pos)) {
        if (IsDigit(c.ch)) {
            ++digits;
            if (c.ch != '0') nonZeroSeen = true;
            if (!inFraction && nonZeroSeen)
                integerDigits = std::min(integerDigits + 1, kSaturation);
            if (inFraction && !nonZeroSeen)
                fractionZeros = std::min(fractionZeros + 1, kSaturation);
        } else if (c.ch == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
        if (c.width == 2) span.plainAscii = false;
    }
    if (digits == 0) return span;
    span.found = true;
    span.end = pos;
    span.magnitude = integerDigits > 0 ? integerDigits - 1 : -fractionZeros - 1;

    if (IsExponentLetter(c.ch)) {
        const bool letterIsD = c.ch == 'd' || c.ch == 'D';
        bool folded = c.width == 2;
        std::size_t p = pos + c.width;
        FoldedChar e = FoldAt(text, p);
        bool negativeExponent = false;
        if (e.ch == '+' || e.ch == '-') {
            negativeExponent = e.ch == '-';
            folded = folded || e.width == 2;
            p += e.width;
            e = FoldAt(text, p);
        }
        std::int64_t exponent = 0;
        bool exponentDigits = false;
        for (; IsDigit(e.ch); p += e.width, e = FoldAt(text, p)) {
            exponentDigits = true;
            folded = folded || e.width == 2;
            exponent = std::min(exponent * 10 + (e.ch - '0'), kSaturation);
        }
        if (exponentDigits) {
            span.end = p;
            span.plainAscii = span.plainAscii && !folded && !letterIsD;
            span.magnitude += negativeExponent ? -exponent : exponent;
        }
    }
    return span;
}

// The unsigned number of the span as plain ASCII that std::from_chars reads: full-width forms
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

// The common case of a plain ASCII number, read by std::from_chars alone: the scan is only
// needed when from_chars stops in front of something that may still continue the number under
// the wider grammar (a lead byte that may fold to a digit or sign, an exponent letter whose
// digits may be full-width, the letters d and D), or when the value leaves the double range.
bool ReadPlainNumber(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlank(static_cast<unsigned char>(*p))) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !(IsDigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
    const auto result = std::from_chars(p, end, value);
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

    double magnitude = 0.0;
    std::from_chars_result result;
    if (span.plainAscii) {
        const char* first = text.data() + span.begin;
        result = std::from_chars(first, text.data() + span.end, magnitude);
    } else {
        const std::string ascii = FoldedNumber(text, span);
        result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), magnitude);
    }
    // from_chars reports a value that rounds to zero or beyond the largest double as out of
    // range and leaves the result alone; the decimal magnitude tells which of the two it was.
    if (result.ec == std::errc::result_out_of_range) {
        magnitude = span.magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return span.negative ? -magnitude : magnitude;
}

// ---------------------------------------------------------------------------------------------
// NumberToText

namespace {

template <std::size_t N>
constexpr std::array<u128, N> PowersOf(unsigned base) {
    std::array<u128, N> powers{};
    u128 power = 1;
    for (auto& p : powers) {
        p = power;
        power *= base;
    }
    return powers;
}

constexpr auto kPow10 = PowersOf<39>(10);  // 10^38 is the largest below 2^128
constexpr auto kPow5 = PowersOf<56>(5);    // 5^55 is the largest below 2^128

constexpr std::uint64_t k10To12 = 1'000'000'000'000;
constexpr std::uint64_t k10To13 = 10'000'000'000'000;
constexpr std::uint64_t k10To16 = 10'000'000'000'000'000;
constexpr std::uint64_t k10To17 = 100'000'000'000'000'000;

// For v >= 1: the bit width gives the digit count to within one, the table settles it.
int DecimalDigitCount(u128 v) {
    const int guess = (BitWidth(v) * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
    return guess + (v >= kPow10[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// The significant digits of a positive value: all of them when they are 13 or fewer, otherwise
// the value rounded half up to 17 digits.
struct Decimal {
    std::uint64_t digits;  // no trailing zeros when exact; 10^16 <= digits < 10^17 when rounded
    int count;             // how many digits: 1 to 13 exact ones, or 17 rounded ones
    int exponent;          // the decimal exponent of the first digit
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// `count` decimal digits of `value` (leading zeros included), two at a time from the end.
void WriteDigits(std::uint64_t value, int count, char* out) {
    for (; count >= 2; count -= 2) {
        std::memcpy(out + count - 2, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (count == 1) out[0] = static_cast<char>('0' + value);
}

// The exact value m * 2^e as a decimal integer N * 10^-k, when N fits in 128 bits: that is
// every value whose expansion ends early, which covers whole numbers, the sums the generator
// forms and float steps times a pass number.
bool ExactDecimal(std::uint64_t m, int e, Decimal& out) {
    const int trailingZeros = std::countr_zero(m);
    m >>= trailingZeros;
    e += trailingZeros;
    const int width = BitWidth(m);
    u128 n;
    int k;
    if (e >= 0) {
        if (width + e > 128) return false;
        n = u128{m} << e;
        k = 0;
    } else {
        k = -e;
        if (k >= static_cast<int>(kPow5.size())) return false;
        const u128 pow5 = kPow5[static_cast<std::size_t>(k)];
        if (width + BitWidth(pow5) > 128) return false;
        n = u128{m} * pow5;  // m * 2^-k == m * 5^k * 10^-k
    }
    const int count = DecimalDigitCount(n);
    out.exponent = count - 1 - k;
    if (count <= 13) {  // short enough to need no rounding at all
        // m is odd, so n ends in a zero digit only when it is a whole number (k is 0).
        auto exact = static_cast<std::uint64_t>(n);
        int length = count;
        if (k == 0) {
            for (; exact % 10 == 0; exact /= 10) --length;
        }
        out.digits = exact;
        out.count = length;
        return true;
    }
    out.count = 17;
    if (count <= 17) {  // no rounding: the digits of n, then zeros
        out.digits = static_cast<std::uint64_t>(n * kPow10[static_cast<std::size_t>(17 - count)]);
        return true;
    }
    const int drop = count - 17;
    std::uint64_t kept;
    bool halfOrMore;
    if (k > 0) {
        // N / 10^drop == m * 5^(k - drop) / 2^drop: a shift where a 128-bit division would be.
        // m has at most 16 digits, so the digits of 5^k outnumber those dropped: drop < k.
        const u128 scaled = u128{m} * kPow5[static_cast<std::size_t>(k - drop)];
        kept = static_cast<std::uint64_t>(scaled >> drop);
        halfOrMore = ((scaled >> (drop - 1)) & 1) != 0;
    } else {
        const u128 unit = kPow10[static_cast<std::size_t>(drop)];
        kept = static_cast<std::uint64_t>(n / unit);
        const u128 rest = n % unit;
        halfOrMore = rest >= unit - rest;
    }
    out.digits = kept + (halfOrMore ? 1 : 0);
    if (out.digits == k10To17) {
        out.digits = k10To16;
        ++out.exponent;
    }
    return true;
}

// The digit strings below are read eight bytes at a time.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;

// Eight ASCII digits, the first in the lowest byte, as their number.
std::uint64_t EightDigits(std::uint64_t word) {
    word -= kAsciiZeros;
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;      // pairs
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;    // fours
    return (word * 10000 + (word >> 32)) & 0x00000000FFFFFFFF;  // eight
}

// Reads what std::to_chars writes in scientific form: "d" or "d.ddd…" (up to 17 digits), then
// e±XX or e±XXX. Missing digits count as zeros.
Decimal ParseScientific(const char* text, const char* end) {
    const bool threeExponentDigits = end[-5] == 'e';
    const char* e = end - (threeExponentDigits ? 5 : 4);
    const int twoDigits = (e[2] - '0') * 10 + (e[3] - '0');
    const int exponent = threeExponentDigits ? twoDigits * 10 + (e[4] - '0') : twoDigits;
    // The buffer is 32 zeroed bytes, so the 16 bytes after the point can always be read; the
    // bytes beyond the last digit are masked to zeros, eight at a time.
    const auto fractionDigits = static_cast<unsigned>(e == text + 1 ? 0 : e - text - 2);
    std::uint64_t halves[2];
    for (unsigned half = 0; half < 2; ++half) {
        const unsigned kept = std::min(std::max(fractionDigits, 8 * half) - 8 * half, 8u);
        const std::uint64_t keep =
            kept == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * kept)) - 1;
        std::uint64_t word;
        std::memcpy(&word, text + 2 + 8 * half, 8);
        halves[half] = EightDigits((word & keep) | (kAsciiZeros & ~keep));
    }
    const std::uint64_t first = static_cast<std::uint64_t>(text[0] - '0');
    return {first * k10To16 + halves[0] * 100'000'000 + halves[1], 17,
            e[1] == '-' ? -exponent : exponent};
}

// Every other value. For a normal double the shortest digits S that read back as v (at most
// 17) lie within half a unit in its last place, which is less than 12 units of the 17th digit.
// So the value rounded to 13 digits is S rounded to 13 digits, unless S's 14th to 17th digits
// lie within 12 of 5000; only then, about once in fifty, are the correctly rounded 17 digits
// fetched. Their ties go to even, but a value exactly halfway at the 17th digit has an
// 18-digit expansion, which ExactDecimal always handles, so here nearest and half up agree.
// A subnormal has fewer significant bits, so it always takes the 17 digits.
Decimal RoundedDigits17(double v, bool subnormal) {
    char buffer[32] = {};
    if (!subnormal) {
        const auto shortest =
            std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
        const Decimal digits = ParseScientific(buffer, shortest.ptr);
        const std::uint64_t fourteenthAndFifteenth = digits.digits / 100 % 100;
        if (fourteenthAndFifteenth != 49 && fourteenthAndFifteenth != 50) return digits;
    }
    const auto exact =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 16);
    return ParseScientific(buffer, exact.ptr);
}

// A value as its text needs it: the sign and the 13 significant digits, or the whole text
// when the value has a fixed one (zero, the infinities, not-a-number).
struct DecimalForm {
    std::string_view fixedText;  // empty unless the value has a fixed text
    bool negative;
    char digits[32];  // 13 digits, zeros after the significant ones, and room to copy 16 bytes
    int exponent;     // decimal exponent of the first digit
    std::size_t significant;
};

// Eight decimal digits of a value below 10^8 as ASCII, the first in the lowest byte: the
// value is split into halves, quarters and single digits side by side in one word, with
// multiplications by reciprocals instead of a chain of divisions.
std::uint64_t EightDigitText(std::uint32_t value) {
    // Two lanes of four digits, then four of two (x * 10486 >> 20 is x / 100 below 10^4), then
    // eight of one (x * 103 >> 10 is x / 10 below 100).
    std::uint64_t v = (value / 10'000) | (std::uint64_t{value % 10'000} << 32);
    std::uint64_t high = ((v * 10'486) >> 20) & 0x0000007F0000007F;
    v = high | ((v - high * 100) << 16);
    high = ((v * 103) >> 10) & 0x000F000F000F000F;
    v = high | ((v - high * 10) << 8);
    return v + kAsciiZeros;
}

// How many ASCII zero digits end the first `count` bytes of a word of digits.
int TrailingZeroDigits(std::uint64_t text, int count) {
    const std::uint64_t nonZero = (text ^ kAsciiZeros) << (64 - 8 * count);
    return nonZero == 0 ? count : std::countl_zero(nonZero) / 8;
}

// The digits of the text: exact ones as they are, 17 rounded ones rounded a second time, half
// up at the 14th digit, with the trailing zeros of the 13 then dropped.
void TextDigits(Decimal decimal, DecimalForm& form) {
    form.exponent = decimal.exponent;
    if (decimal.count <= 13) {
        std::memcpy(form.digits, "0000000000000000", 16);
        WriteDigits(decimal.digits, decimal.count, form.digits);
        form.significant = static_cast<std::size_t>(decimal.count);
        return;
    }
    std::uint64_t digits = (decimal.digits + 5000) / 10000;
    if (digits == k10To13) {  // 9.999…95 and above carried out of the first digit
        digits = k10To12;
        ++form.exponent;
    }
    const std::uint64_t first5 =
        EightDigitText(static_cast<std::uint32_t>(digits / 100'000'000)) >> 24;
    const std::uint64_t last8 = EightDigitText(static_cast<std::uint32_t>(digits % 100'000'000));
    std::memcpy(form.digits, &first5, 8);
    std::memcpy(form.digits + 5, &last8, 8);
    const int zeros = TrailingZeroDigits(last8, 8);
    form.significant =
        static_cast<std::size_t>(zeros < 8 ? 13 - zeros : 5 - TrailingZeroDigits(first5, 5));
}

DecimalForm Decompose(double value) {
    DecimalForm form{};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    if (biasedExponent == 0x7FF) {
        if (fraction == 0) {
            form.fixedText = negative ? "-1.#INF" : "1.#INF";
        } else if (negative && fraction == std::uint64_t{1} << 51) {
            // The not-a-number that invalid operations produce: sign set, only the quiet bit.
            form.fixedText = "-1.#IND";
        } else {
            form.fixedText = negative ? "-1.#QNAN" : "1.#QNAN";
        }
        return form;
    }
    if (biasedExponent == 0 && fraction == 0) {
        form.fixedText = "0";
        return form;
    }

    form.negative = negative;
    const std::uint64_t significand =
        biasedExponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int binaryExponent = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    Decimal decimal;
    if (!ExactDecimal(significand, binaryExponent, decimal)) {
        decimal = RoundedDigits17(std::abs(value), biasedExponent == 0);
    }
    TextDigits(decimal, form);
    return form;
}

char* WriteFixed(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The digits of a form as a plain decimal, sign not included. The digits up to the 13th are
// zeros after the significant ones; the pieces are stored with fixed sizes, past the end of
// the text where need be, and the end pointer says how much of it is text.
char* WritePlainDigits(const DecimalForm& form, char* out) {
    const char* digits = form.digits;
    const int exponent = form.exponent;
    const std::size_t significant = form.significant;
    if (exponent >= 0) {  // ddd or ddd.ddd
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (whole > 13) {  // all 13 digits before the point, then zeros
            std::memcpy(out, digits, 16);
            std::memset(out + 13, '0', whole - 13);
            return out + whole;
        }
        std::memcpy(out, digits, 16);
        if (significant <= whole) return out + whole;
        out[whole] = '.';
        std::memcpy(out + whole + 1, digits + whole, 16);
        return out + significant + 1;
    }
    const auto zeros = static_cast<std::size_t>(-exponent - 1);  // 0.ddd, 0.0ddd, …
    if (zeros <= 3) {
        std::memcpy(out, "0.000", 5);
    } else {
        std::memcpy(out, "0.", 2);
        std::memset(out + 2, '0', zeros);
    }
    std::memcpy(out + 2 + zeros, digits, 16);
    return out + 2 + zeros + significant;
}

}  // namespace

char* WriteNumberText(double value, char* out) {
    const DecimalForm form = Decompose(value);
    if (!form.fixedText.empty()) return WriteFixed(out, form.fixedText);
    if (form.negative) *out++ = '-';
    const int exponent = form.exponent;
    if (exponent >= -4 && exponent <= 12) return WritePlainDigits(form, out);
    // d.dddddddddddde±NNN
    const char* digits = form.digits;
    out[0] = digits[0];
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, 12);
    out += form.significant > 1 ? form.significant + 1 : 1;
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    out[0] = 'e';
    out[1] = exponent < 0 ? '-' : '+';
    WriteDigits(magnitude, 3, out + 2);
    return out + 5;
}

char* WritePlainNumberText(double value, char* out) {
    const DecimalForm form = Decompose(value);
    if (!form.fixedText.empty()) return WriteFixed(out, form.fixedText);
    if (form.negative) *out++ = '-';
    return WritePlainDigits(form, out);
}

Text NumberToPlainText(double value) {
    char buffer[kMaxPlainNumberTextLength + kPlainNumberTextSlack];
    return Text(buffer, WritePlainNumberText(value, buffer));
}

Text NumberToText(double value) {
    char buffer[kNumberTextRoom];
    return Text(buffer, WriteNumberText(value, buffer));
}

// ---------------------------------------------------------------------------------------------
// TruncateToInteger

std::int32_t TruncateToInteger(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The comparisons are false for not-a-number, which therefore takes the -2^63 pattern too.
    const std::int64_t wide = value >= -kTwoTo63 && value < kTwoTo63
                                  ? static_cast<std::int64_t>(value)
                                  : std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace gcode
