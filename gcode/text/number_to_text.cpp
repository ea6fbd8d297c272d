// NumberToText and its plain and in-place forms: the 13 significant digits of a double, from
// its exact value where that is short and from std::to_chars (integer arithmetic only, so no
// floating-point mode reaches it) otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <system_error>

#include "gcode/text/numeric_text.h"
#include "gcode/text/wide_integer.h"

namespace gcode {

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
    assert(v >= 1);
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
    assert(count >= 1 && count <= 19 && value < kPow10[static_cast<std::size_t>(count)]);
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
        assert(drop < k);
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
std::uint64_t ParseEightDigits(std::uint64_t word) {
    word -= kAsciiZeros;
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;      // pairs
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;    // fours
    return (word * 10000 + (word >> 32)) & 0x00000000FFFFFFFF;  // eight
}

// What std::to_chars writes in scientific form, "d" or "d.ddd…" (up to 17 digits) then e±XX or
// e±XXX, in a zeroed buffer long enough that the 16 bytes after the point can always be read
// as two words, whatever the length of the text.
class ScientificText {
  public:
    // The shortest text that reads back as `v`, or `v` rounded to 17 significant digits.
    static ScientificText Shortest(double v) {
        ScientificText text;
        text.Keep(std::to_chars(text.Begin(), text.Limit(), v, std::chars_format::scientific));
        return text;
    }
    static ScientificText SeventeenDigits(double v) {
        ScientificText text;
        text.Keep(std::to_chars(text.Begin(), text.Limit(), v, std::chars_format::scientific, 16));
        return text;
    }

    // The digits as a 17-digit decimal; missing digits count as zeros.
    Decimal Digits() const {
        const char* text = bytes_.data();
        const char* end = text + length_;
        const bool threeExponentDigits = end[-5] == 'e';
        const char* e = end - (threeExponentDigits ? 5 : 4);
        assert(e[0] == 'e' && (e[1] == '+' || e[1] == '-'));
        const int twoDigits = (e[2] - '0') * 10 + (e[3] - '0');
        const int exponent = threeExponentDigits ? twoDigits * 10 + (e[4] - '0') : twoDigits;
        // The bytes beyond the last digit are masked to zeros, eight at a time.
        const auto fractionDigits = static_cast<unsigned>(e == text + 1 ? 0 : e - text - 2);
        std::uint64_t halves[2];
        for (unsigned half = 0; half < 2; ++half) {
            const unsigned kept = std::min(std::max(fractionDigits, 8 * half) - 8 * half, 8u);
            const std::uint64_t keep =
                kept == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * kept)) - 1;
            std::uint64_t word;
            std::memcpy(&word, text + 2 + 8 * half, 8);
            halves[half] = ParseEightDigits((word & keep) | (kAsciiZeros & ~keep));
        }
        const std::uint64_t first = static_cast<std::uint64_t>(text[0] - '0');
        return {first * k10To16 + halves[0] * 100'000'000 + halves[1], 17,
                e[1] == '-' ? -exponent : exponent};
    }

  private:
    ScientificText() = default;
    char* Begin() { return bytes_.data(); }
    char* Limit() { return bytes_.data() + bytes_.size(); }
    void Keep(std::to_chars_result written) {
        assert(written.ec == std::errc{});
        length_ = static_cast<std::size_t>(written.ptr - bytes_.data());
    }

    // "d.", 16 digits and "e-308" is the longest text; the words read after the point must fit.
    std::array<char, 32> bytes_{};
    static_assert(2 + 16 + 5 <= std::tuple_size_v<decltype(bytes_)>);
    std::size_t length_ = 0;
};

// Every other value. For a normal double the shortest digits S that read back as v (at most
// 17) lie within half a unit in its last place, which is less than 12 units of the 17th digit.
// So the value rounded to 13 digits is S rounded to 13 digits, unless S's 14th to 17th digits
// lie within 12 of 5000; only then, about once in fifty, are the correctly rounded 17 digits
// fetched. Their ties go to even, but a value exactly halfway at the 17th digit has an
// 18-digit expansion, which ExactDecimal always handles, so here nearest and half up agree.
// A subnormal has fewer significant bits, so it always takes the 17 digits.
Decimal RoundedDigits17(double v, bool subnormal) {
    if (!subnormal) {
        const Decimal digits = ScientificText::Shortest(v).Digits();
        const std::uint64_t fourteenthAndFifteenth = digits.digits / 100 % 100;
        if (fourteenthAndFifteenth != 49 && fourteenthAndFifteenth != 50) return digits;
    }
    return ScientificText::SeventeenDigits(v).Digits();
}

// The 13 digits of a text as ASCII, '0' after the significant ones, in a block from which the
// writers copy 16 bytes at a time starting at any digit: the bytes after the 13th digit are no
// text and land in the room a writer has past the end of its text.
class ThirteenDigits {
  public:
    static constexpr std::size_t kCount = 13;
    static constexpr std::size_t kCopy = 16;

    char* Data() { return bytes_.data(); }

    // The 16 bytes from digit `first` (0 to 13) to `out`.
    void CopyFrom(std::size_t first, char* out) const {
        assert(first <= kCount);
        std::memcpy(out, bytes_.data() + first, kCopy);
    }
    char First() const { return bytes_[0]; }

    // The digits are all ASCII digits, the last significant one not a zero, the rest zeros.
    bool Holds(std::size_t significant) const {
        const auto digits = std::string_view(bytes_.data(), kCount);
        return significant >= 1 && significant <= kCount &&
               digits.find_first_not_of("0123456789") == std::string_view::npos &&
               digits[significant - 1] != '0' &&
               digits.find_first_not_of('0', significant) == std::string_view::npos;
    }

  private:
    std::array<char, kCount + kCopy> bytes_{};
};

// A value as its text needs it: the sign and the 13 significant digits, or the whole text
// when the value has a fixed one (zero, the infinities, not-a-number).
struct DecimalForm {
    std::string_view fixedText;  // empty unless the value has a fixed text
    bool negative;
    ThirteenDigits digits;
    int exponent;  // decimal exponent of the first digit
    std::size_t significant;
};

// Eight decimal digits of a value below 10^8 as ASCII, the first in the lowest byte: the
// value is split into halves, quarters and single digits side by side in one word, with
// multiplications by reciprocals instead of a chain of divisions.
std::uint64_t FormatEightDigits(std::uint32_t value) {
    assert(value < 100'000'000);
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
    char* out = form.digits.Data();
    if (decimal.count <= 13) {
        std::memcpy(out, "0000000000000", ThirteenDigits::kCount);
        WriteDigits(decimal.digits, decimal.count, out);
        form.significant = static_cast<std::size_t>(decimal.count);
        assert(form.digits.Holds(form.significant));
        return;
    }
    std::uint64_t digits = (decimal.digits + 5000) / 10000;
    if (digits == k10To13) {  // 9.999…95 and above carried out of the first digit
        digits = k10To12;
        ++form.exponent;
    }
    const std::uint64_t first5 =
        FormatEightDigits(static_cast<std::uint32_t>(digits / 100'000'000)) >> 24;
    const std::uint64_t last8 = FormatEightDigits(static_cast<std::uint32_t>(digits % 100'000'000));
    std::memcpy(out, &first5, 8);
    std::memcpy(out + 5, &last8, 8);
    const int zeros = TrailingZeroDigits(last8, 8);
    form.significant =
        static_cast<std::size_t>(zeros < 8 ? 13 - zeros : 5 - TrailingZeroDigits(first5, 5));
    assert(form.digits.Holds(form.significant));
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

char* WriteFixed(std::string_view text, char* out, [[maybe_unused]] const char* last) {
    assert(text.size() <= static_cast<std::size_t>(last - out));
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// How long the plain decimal of a form's digits is, sign not included.
[[maybe_unused]] std::size_t PlainDigitsLength(const DecimalForm& form) {
    if (form.exponent < 0) {
        return 2 + static_cast<std::size_t>(-form.exponent - 1) + form.significant;
    }
    const auto whole = static_cast<std::size_t>(form.exponent) + 1;
    return form.significant <= whole ? whole : form.significant + 1;
}

// The digits of a form as a plain decimal, sign not included. The pieces are stored with fixed
// sizes, up to kNumberTextSlack bytes past the end of the text, which [out, last) must
// have room for; the end pointer says how much of it is text.
char* WritePlainDigits(const DecimalForm& form, char* out, [[maybe_unused]] const char* last) {
    assert(PlainDigitsLength(form) + kNumberTextSlack <= static_cast<std::size_t>(last - out));
    static_assert(ThirteenDigits::kCopy <= kNumberTextSlack);
    const ThirteenDigits& digits = form.digits;
    const int exponent = form.exponent;
    const std::size_t significant = form.significant;
    if (exponent >= 0) {  // ddd or ddd.ddd
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (whole > ThirteenDigits::kCount) {  // all 13 digits before the point, then zeros
            digits.CopyFrom(0, out);
            std::memset(out + ThirteenDigits::kCount, '0', whole - ThirteenDigits::kCount);
            return out + whole;
        }
        digits.CopyFrom(0, out);
        if (significant <= whole) return out + whole;
        out[whole] = '.';
        digits.CopyFrom(whole, out + whole + 1);
        return out + significant + 1;
    }
    const auto zeros = static_cast<std::size_t>(-exponent - 1);  // 0.ddd, 0.0ddd, …
    if (zeros <= 3) {
        std::memcpy(out, "0.000", 5);
    } else {
        std::memcpy(out, "0.", 2);
        std::memset(out + 2, '0', zeros);
    }
    digits.CopyFrom(0, out + 2 + zeros);
    return out + 2 + zeros + significant;
}

}  // namespace

char* WriteNumberText(double value, char* first, [[maybe_unused]] char* last) {
    assert(last - first >= static_cast<std::ptrdiff_t>(kNumberTextRoom));
    const DecimalForm form = Decompose(value);
    char* out = first;
    if (!form.fixedText.empty()) return WriteFixed(form.fixedText, out, last);
    if (form.negative) *out++ = '-';
    const int exponent = form.exponent;
    if (exponent >= -4 && exponent <= 12) {
        char* end = WritePlainDigits(form, out, last);
        assert(end - first <= static_cast<std::ptrdiff_t>(kMaxNumberTextLength));
        return end;
    }
    // d.dddddddddddde±NNN
    out[0] = form.digits.First();
    out[1] = '.';
    form.digits.CopyFrom(1, out + 2);
    out += form.significant > 1 ? form.significant + 1 : 1;
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    out[0] = 'e';
    out[1] = exponent < 0 ? '-' : '+';
    WriteDigits(magnitude, 3, out + 2);
    assert(out + 5 - first <= static_cast<std::ptrdiff_t>(kMaxNumberTextLength));
    return out + 5;
}

char* WritePlainNumberText(double value, char* first, char* last) {
    const DecimalForm form = Decompose(value);
    char* out = first;
    if (!form.fixedText.empty()) return WriteFixed(form.fixedText, out, last);
    if (form.negative) *out++ = '-';
    char* end = WritePlainDigits(form, out, last);
    assert(end - first <= static_cast<std::ptrdiff_t>(kMaxPlainNumberTextLength));
    return end;
}

CodePageText NumberToPlainText(double value) {
    char buffer[kMaxPlainNumberTextLength + kNumberTextSlack];
    return CodePageText(buffer, WritePlainNumberText(value, buffer, std::end(buffer)));
}

CodePageText NumberToText(double value) {
    char buffer[kNumberTextRoom];
    return CodePageText(buffer, WriteNumberText(value, buffer, std::end(buffer)));
}

}  // namespace gcode
