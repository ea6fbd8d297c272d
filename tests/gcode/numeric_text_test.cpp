/*
 * Checks the conversions between doubles and text, together with one wide-integer helper. Most
 * checks are tables of a value and its expected text, read in one direction or the other. The
 * tables run once for each rounding mode, and `ScopedRoundingMode` restores the caller's mode when
 * each test ends. Doubles are compared as bit patterns through `Bits`, so the sign of zero and the
 * exact NaN bits both count. The `kNumberCases` table serves two tests: in one as itself, and in
 * the plain-text test for every row whose text has no exponent.
 */
#include "gcode/text/numeric_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "gcode/text/wide_integer.h"
#include "testing/rounding_modes.h"

namespace gcode {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies the double's bit pattern into an integer and prints it in decimal. Two strings from this
// are equal only when the bits are equal, so `0.0` and `-0.0` differ, which `==` would not catch.
// `memcpy` reads the bits without breaking the aliasing rules.
std::string Bits(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return std::to_string(bits);
}

// Same value and same sign of zero.
#define EXPECT_SAME_DOUBLE(expected, actual) EXPECT_EQ(Bits(expected), Bits(actual)) << (actual)

// Pairs a double with the text expected for it; the plain-text test reuses the same struct for its
// own table.
struct NumberCase {
    double value;
    const char* text;
};

// One row per telling value: plain and exponent form, both rounding steps, ties, the range.
const NumberCase kNumberCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-1.0, "-1"},
    {0.5, "0.5"},
    {1.5, "1.5"},
    {-1.5, "-1.5"},
    {2.25, "2.25"},
    {0.1, "0.1"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3.0, "0.3333333333333"},
    {2.0 / 3.0, "0.6666666666667"},
    {100000000.0, "100000000"},
    {123456789.123, "123456789.123"},
    {-2147483648.0, "-2147483648"},
    {9999999999999.0, "9999999999999"},
    {10000000000000.0, "1e+013"},
    {99999999999999.0, "1e+014"},
    {123456789012345.0, "1.234567890123e+014"},
    {1e15, "1e+015"},
    {1e16, "1e+016"},
    {1e21, "1e+021"},
    {0.0001, "0.0001"},
    {0.00012345, "0.00012345"},
    {0.00001, "1e-005"},
    {0.00005, "5e-005"},
    {0.000099999999999999, "0.0001"},
    {std::ldexp(1.0, -20), "9.536743164063e-007"},
    {1.0 + std::ldexp(1.0, -13), "1.000122070313"},
    {1234567890122.5, "1234567890123"},
    {-1234567890122.5, "-1234567890123"},
    {9.9999999999999, "10"},
    {std::numeric_limits<double>::max(), "1.797693134862e+308"},
    {std::numeric_limits<double>::denorm_min(), "4.940656458412e-324"},
    {-std::numeric_limits<double>::denorm_min(), "-4.940656458412e-324"},
    {1e-300, "1e-300"},
    // Half up at the 17th digit, from the exact value: 1000000000000000.25 is exactly halfway.
    {1000000000000000.25, "1e+015"},
    // The 17-digit form 58.646997615695000 rounds up at its 14th digit; a single rounding
    // to 13 digits would give 58.64699761569.
    {static_cast<double>(0.173f) * 339, "58.6469976157"},
    {static_cast<double>(0.433f) * 243, "105.2189995945"},
    {static_cast<double>(0.1f) * 1, "0.1000000014901"},
    {static_cast<double>(0.1f) * 2, "0.2000000029802"},
    {static_cast<double>(0.1f) * 3, "0.3000000044703"},
    {static_cast<double>(0.1f) * 9, "0.900000013411"},
    {static_cast<double>(0.2f) * 4, "0.8000000119209"},
    {static_cast<double>(0.2f) * 5, "1.000000014901"},
    {static_cast<double>(0.3f) * 1, "0.3000000119209"},
    {static_cast<double>(0.3f) * 3, "0.9000000357628"},
    {static_cast<double>(0.7f) * 1, "0.6999999880791"},
    {static_cast<double>(0.7f) * 2, "1.399999976158"},
    {static_cast<double>(1.2f) * 5, "6.000000238419"},
    {kInf, "1.#INF"},
    {-kInf, "-1.#INF"},
};

// The texts and numbers below are the same in every rounding mode of the caller.
class InEveryRoundingMode : public testing::TestWithParam<RoundingMode> {};
// Runs each `TEST_P` of this suite once per entry of `kRoundingModes`, and names each run with
// `RoundingModeName`.
INSTANTIATE_TEST_SUITE_P(NumericText, InEveryRoundingMode, testing::ValuesIn(kRoundingModes),
                         RoundingModeName);

// The rounding mode is set for the whole loop, so every row is checked in the mode of this run.
TEST_P(InEveryRoundingMode, NumberToTextWritesEveryTellingValueExactly) {
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [value, text] : kNumberCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberToText(value), text);
        // `kNumberTextRoom` is the room the buffer form is given; the writer returns the end of
        // its text, so the length is that end minus `buffer`.
        char buffer[kNumberTextRoom];
        EXPECT_EQ(std::string(buffer, WriteNumberText(value, buffer, std::end(buffer))), text);
    }
}

TEST(NumberToText, NotANumberTextsFollowSignAndPayload) {
    // Builds a double from an exact bit pattern, so each NaN below carries a chosen sign and
    // payload.
    const auto nan = [](std::uint64_t bits) {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    // `volatile` makes `0/0` happen at run time on the machine instead of being folded away at
    // compile time.
    volatile double zero = 0.0;
    EXPECT_EQ(NumberToText(zero / zero), "-1.#IND");  // what x86-64 makes of 0/0
    // With the sign set and no payload beyond the quiet bit, the text is "-1.#IND"; any further
    // payload bit turns it into "#QNAN", and so does a clear sign.
    EXPECT_EQ(NumberToText(nan(0xFFF8000000000000)), "-1.#IND");
    EXPECT_EQ(NumberToText(nan(0x7FF8000000000000)), "1.#QNAN");
    EXPECT_EQ(NumberToText(nan(0xFFF8000000000001)), "-1.#QNAN");
    EXPECT_EQ(NumberToText(nan(0x7FF0000000000001)), "1.#QNAN");  // signalling
}

TEST(NumericText, IgnoresTheLocale) {
    // If the locale is not installed, `setlocale` fails and leaves "C" in place, so the test still
    // passes without proving anything.
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma, where installed
    const std::string third = NumberToText(2.0 / 3.0);
    const std::string big = NumberToText(123456789012345.0);
    const double typed = TextToNumber("2.5");
    // The results are taken while the German locale is set, and "C" comes back before the checks,
    // so the tests that follow run in "C" whatever these checks find.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(third, "0.6666666666667");
    EXPECT_EQ(big, "1.234567890123e+014");
    EXPECT_EQ(typed, 2.5);
}

// The same digits as NumberToText, never an exponent: G-code has none.
TEST_P(InEveryRoundingMode, NumberToPlainTextWritesTheSameDigitsWithoutAnExponent) {
    // Rows whose `NumberToText` form has an exponent. The plain form keeps the same 13 significant
    // digits and pads with zeros; for example 123456789012345 becomes "1234567890123" followed by
    // "00".
    static const NumberCase cases[] = {
        {static_cast<double>(0.0001f), "0.00009999999747379"},
        {-static_cast<double>(0.0001f), "-0.00009999999747379"},
        {0.00001, "0.00001"},
        {-0.00005, "-0.00005"},
        {0.0001, "0.0001"},
        {std::ldexp(1.0, -20), "0.0000009536743164063"},
        {10000000000000.0, "10000000000000"},
        {99999999999999.0, "100000000000000"},
        {123456789012345.0, "123456789012300"},
        {1e21, "1000000000000000000000"},
        {-2147483648.0, "-2147483648"},
        {static_cast<double>(0.173f) * 339, "58.6469976157"},
        {static_cast<double>(std::numeric_limits<float>::denorm_min()),
         "0.000000000000000000000000000000000000000000001401298464325"},
        {0.0, "0"},
        {-0.0, "0"},
        {kInf, "1.#INF"},
        {-kInf, "-1.#INF"},
    };
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberToPlainText(value), text);
    }
    // Wherever NumberToText writes no exponent, both texts agree.
    for (const auto& [value, text] : kNumberCases) {
        // A text without 'e' here is either a plain decimal or an infinity text, and
        // `NumberToPlainText` must write it the same way.
        if (std::string_view(text).find('e') == std::string_view::npos) {
            EXPECT_EQ(NumberToPlainText(value), text);
        }
    }
}

TEST(NumberToPlainText, LongestTextsFitTheirRoomAndTheSlackIsKept) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    // Twice the smallest subnormal is the text this test holds to be the longest, exactly
    // `kMaxPlainNumberTextLength`. The largest double, negated, is a sign and 309 digits: 13
    // significant digits, then zeros.
    EXPECT_EQ(NumberToPlainText(-2 * smallest).size(), kMaxPlainNumberTextLength);
    EXPECT_EQ(NumberToPlainText(-largest).size(), 310u);
    EXPECT_EQ(NumberToPlainText(-largest).substr(0, 14), "-1797693134862");

    // Nothing is written beyond the slack after the text.
    for (const double value : {-2 * smallest, -largest, 0.1, -123456.75, 1e15, 5e-7}) {
        // The buffer is filled with '#' and made 8 bytes longer than text plus slack. The writer
        // may change up to `kNumberTextSlack` bytes past its text, but any '#' changed beyond that
        // shows up.
        std::string buffer(kMaxPlainNumberTextLength + kNumberTextSlack + 8, '#');
        const char* end = WritePlainNumberText(value, buffer.data(), buffer.data() + buffer.size());
        const auto length = static_cast<std::size_t>(end - buffer.data());
        EXPECT_EQ(buffer.substr(0, length), NumberToPlainText(value));
        // Searching from `length + kNumberTextSlack` must find only '#', so nothing was written
        // past the slack.
        EXPECT_EQ(buffer.find_first_not_of('#', length + kNumberTextSlack), std::string::npos)
            << value;
    }
}

// The examples at the top of numeric_text.h.
TEST(NumericText, HeaderExamplesHold) {
    // A leading blank, then the two-byte digits that `FW_1` and `FW_2` name below, then ".5"; the
    // "mm" ends the number.
    EXPECT_EQ(TextToNumber(" \xA3\xB1\xA3\xB2.5mm"), 12.5);
    EXPECT_EQ(NumberToText(0.1 + 0.2), "0.3");
    // The float is widened to a double first, so its full binary value is written, not 0.0001.
    EXPECT_EQ(NumberToText(0.0001f), "9.999999747379e-005");
    EXPECT_EQ(NumberToPlainText(0.0001f), "0.00009999999747379");
    // In downward mode the mode itself would round 0.1 to the double below. The expected pattern
    // is the nearest double, which shows that reading ignores the caller's mode. `bit_cast`
    // compares the bits exactly.
    const ScopedRoundingMode downward({FE_DOWNWARD, "Downward"});
    EXPECT_EQ(std::bit_cast<std::uint64_t>(TextToNumber("0.1")),
              std::bit_cast<std::uint64_t>(0x1.999999999999ap-4));
}

// The examples at the top of wide_integer.h.
TEST(WideInteger, HeaderExamplesHold) {
    // The width is the number of bits up to and including the highest set bit: 2^100 needs 101,
    // zero needs none, and all ones fill all 128.
    EXPECT_EQ(BitWidth(u128{1} << 100), 101);
    EXPECT_EQ(BitWidth(0), 0);
    EXPECT_EQ(BitWidth(~u128{0}), 128);
}

// The reverse of `NumberCase`: a text and the double it must read as.
struct TextCase {
    const char* text;
    double value;
};

// GB18030 bytes of the full-width forms used below.
#define FW_1 "\xA3\xB1"
// These expand to adjacent string literals, so in the table they join with ASCII text into one
// byte string.
#define FW_2 "\xA3\xB2"
#define FW_3 "\xA3\xB3"
#define FW_5 "\xA3\xB5"
#define FW_POINT "\xA3\xAE"
#define FW_MINUS "\xA3\xAD"
#define FW_PLUS "\xA3\xAB"
#define FW_E "\xA3\xE5"
#define IDEOGRAPHIC_SPACE "\xA1\xA1"
#define ZHONG "\xD6\xD0"  // 中

// The grammar these rows pin down. Text that does not start a number reads as +0, including "- 5"
// and "--5". Reading stops at the first byte that cannot go on, so "1,5" gives 1 and "1e-" gives
// 1. 'd' and 'D' also mark an exponent. Hex, "inf" and "nan" are not read. Overflow gives a signed
// infinity, underflow gives a signed zero, and a minus sign keeps the sign of zero.
const TextCase kTextCases[] = {
    {"", 0.0},
    {"   ", 0.0},
    {"abc", 0.0},
    {"-", 0.0},
    {"+", 0.0},
    {".", 0.0},
    {"+.", 0.0},
    {"e5", 0.0},
    {"-0", -0.0},
    {"-0.0", -0.0},
    {"-0e7", -0.0},
    {"+5", 5.0},
    {".5", 0.5},
    {"5.", 5.0},
    {"007", 7.0},
    {"1e3", 1000.0},
    {"1E3", 1000.0},
    {"1d3", 1000.0},
    {"1D3", 1000.0},
    {"1e", 1.0},
    {"1e+", 1.0},
    {"1e-", 1.0},
    {"5.e3", 5000.0},
    {"1.5e-3", 0.0015},
    {"0x10", 0.0},
    {"0x1A", 0.0},
    {"inf", 0.0},
    {"nan", 0.0},
    {"12abc", 12.0},
    {"1,5", 1.0},
    {"1 000", 1.0},
    {"5-3", 5.0},
    {"1..5", 1.0},
    {" 12", 12.0},
    {"\t12", 12.0},
    {"\r\n\v\f12", 12.0},
    {IDEOGRAPHIC_SPACE "12", 12.0},
    {"- 5", 0.0},
    {"--5", 0.0},
    {"1e309", kInf},
    {"1e99999", kInf},
    {"-1e400", -kInf},
    {"1e99999999999999999999999999", kInf},
    {"1e-400", 0.0},
    {"-1e-400", -0.0},
    {"1e-99999999999999999999999999", 0.0},
    {"0e99999", 0.0},
    {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
    {"2.2250738585072011e-308", 2.2250738585072011e-308},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    {"0.1", 0.1},
    {FW_1 FW_2 FW_POINT FW_5, 12.5},
    {FW_MINUS FW_3, -3.0},
    {FW_PLUS FW_3, 3.0},
    {"1" FW_E "2", 100.0},
    {FW_1 "e" FW_2, 100.0},
    {"12" ZHONG "3", 12.0},
    {"12\xBA\xC1\xC3\xD7", 12.0},  // 12毫米
    {"12\xD6", 12.0},              // a lone lead byte at the end
    {"\xD6", 0.0},
    {"1\xA1\xAB"
     "2",
     1.0},  // the full-width tilde folds to ~, which ends the number
    {"\x81"
     "1",
     0.0},  // the trail byte of a pair is never a digit
};

TEST_P(InEveryRoundingMode, TextToNumberReadsEveryGrammarCase) {
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [text, value] : kTextCases) {
        SCOPED_TRACE(text);
        // A row expecting `-0.0` fails if `+0.0` comes back, because the bits are compared.
        EXPECT_SAME_DOUBLE(value, TextToNumber(text));
    }
}

TEST(TextToNumber, ReadsAMillionDigitsAndGrowsToInfinityOrZero) {
    const std::string ones(1'000'000, '1');
    // A million ones overflow to infinity; reading them must still end and not overflow any digit
    // count.
    EXPECT_SAME_DOUBLE(kInf, TextToNumber(ones));
    // A one at the millionth decimal place underflows, and the minus sign survives as `-0.0`.
    EXPECT_SAME_DOUBLE(-0.0, TextToNumber("-0." + std::string(999'999, '0') + "1"));
    // A million significant digits that still make an ordinary value.
    std::string pi = "3.";
    // Digits follow `(i*7+1)%10`: 1, 8, 5, 2, ..., so the value starts 3.185 and lies within 0.1
    // of 3.1.
    for (int i = 0; i < 1'000'000; ++i) pi.push_back(static_cast<char>('0' + (i * 7 + 1) % 10));
    EXPECT_NEAR(TextToNumber(pi), 3.1, 0.1);
    // Full-width digits take the copying path.
    std::string wide;
    // Half a million two-byte digits make a million bytes, and the number again grows to infinity.
    for (int i = 0; i < 500'000; ++i) wide += FW_1;
    EXPECT_SAME_DOUBLE(kInf, TextToNumber(wide));
}

}  // namespace
}  // namespace gcode
