#include "gcode/contour/contour_generator.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gcode/text/wide_integer.h"

namespace gcode {

namespace {

// Rounds a non-zero value to `bits` significant bits, to nearest with ties to even; `inexact`
// says whether something non-zero lies below its last bit. Adds the bits dropped to `scale`.
std::uint64_t RoundSignificand(u128 value, bool inexact, int bits, int& scale) {
    const int drop = BitWidth(value) - bits;
    if (drop <= 0) return static_cast<std::uint64_t>(value);
    const u128 kept = value >> drop;
    const u128 rest = value - (kept << drop);
    const u128 half = u128{1} << (drop - 1);
    const bool up = rest > half || (rest == half && (inexact || (kept & 1) != 0));
    u128 rounded = kept + (up ? 1 : 0);
    scale += drop;
    if (BitWidth(rounded) > bits) {  // carried into a new bit: the result is a power of two
        rounded >>= 1;
        ++scale;
    }
    return static_cast<std::uint64_t>(rounded);
}

}  // namespace

std::int32_t TruncateToInteger(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The comparisons are false for not-a-number, which therefore takes the -2^63 pattern too.
    const std::int64_t wide = value >= -kTwoTo63 && value < kTwoTo63
                                  ? static_cast<std::int64_t>(value)
                                  : std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::int32_t WholeMillimetres(std::string_view typed) {
    return TruncateToInteger(TextToNumber(typed));
}

float NearestFloat(double value) {
    if (!std::isfinite(value) || value == 0.0) return static_cast<float>(value);  // exact
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;  // value = significand * 2^exponent
    // A float's last bit is worth 2^(e - 23) for a value of 2^e (e >= -126), 2^-149 below.
    const int top = exponent + BitWidth(significand) - 1;
    const int unit = std::max(top, -126) - 23;
    // The bits of the significand below a float's last bit: 29 for a double in the float's
    // normal range, more below it.
    const int drop = unit - exponent;
    assert(drop >= 29);
    std::uint64_t kept = 0;  // what is left of a value below half the smallest float
    if (drop < 64) {
        kept = significand >> drop;
        const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    }
    // kept has at most 25 bits, so it and its product with a power of two are exact; a carry
    // past the largest float is an infinity.
    constexpr int kFloatMaxExponent = 127;
    if (unit + BitWidth(kept) - 1 > kFloatMaxExponent) {
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    }
    const float magnitude = std::ldexp(static_cast<float>(kept), unit);
    return negative ? -magnitude : magnitude;
}

double ExtendedQuotient(std::int32_t depth, float step) {
    if (std::isnan(step)) return std::numeric_limits<double>::quiet_NaN();
    const double sign = (depth < 0) != std::signbit(step) ? -1.0 : 1.0;
    if (step == 0.0f) {
        return depth == 0 ? std::numeric_limits<double>::quiet_NaN()
                          : sign * std::numeric_limits<double>::infinity();
    }
    if (std::isinf(step) || depth == 0) return sign * 0.0;

    const auto bits = std::bit_cast<std::uint32_t>(step);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    const std::uint32_t significand = biased == 0 ? fraction : fraction | 0x800000;
    const int exponent = static_cast<int>(biased == 0 ? 1 : biased) - 150;  // step = sig * 2^exp

    // |depth| * 2^96 / significand has at least 72 bits: enough for 64 and a rounding bit.
    const u128 dividend = u128{static_cast<std::uint32_t>(std::abs(std::int64_t{depth}))} << 96;
    const u128 quotient = dividend / significand;
    const bool inexact = dividend % significand != 0;
    int scale = -96 - exponent;
    const std::uint64_t extended = RoundSignificand(quotient, inexact, 64, scale);
    const std::uint64_t rounded = RoundSignificand(extended, false, 53, scale);
    return sign * std::ldexp(static_cast<double>(rounded), scale);
}

namespace {

// A pass exists only when 1 <= depth / step < kMaxPassCount + 1 for a whole depth of at least
// 1 in magnitude, so the depth of every pass lies between 10^-5 and 2^31 in magnitude: its
// plain text is at most a sign, "0.0000" and 13 digits.
constexpr std::size_t kMaxDepthTextLength = 1 + 6 + 13;

// Everything of a pass after its Z word; the same for every pass of one generation.
struct PassShape {
    CodePageText returnLine;  // the rapid move to the start point, before the first pass
    CodePageText afterDepth;
};

// The tool centre runs clockwise around the rectangle 0..L+D by 0..W+D, starting and ending
// at the start point.
PassShape SquareCorners(double right, double top) {
    const CodePageText x = NumberToPlainText(right);
    const CodePageText y = NumberToPlainText(top);
    // clang-format off
    return {CodePageText("G00 X0 Y0\r\n"),
            JoinTexts({"\r\nG01 X0 Y", y,
                       "\r\nG01 X", x, " Y", y,
                       "\r\nG01 X", x, " Y0",
                       "\r\nG01 X0 Y0",
                       "\r\n\r\n"})};
    // clang-format on
}

// Each corner is a clockwise quarter arc of radius R = r + t; the straight moves end where the
// arcs begin, R short of each corner. The start point is X0 YR, the end of the last arc.
PassShape CornerArcs(double right, double top, double arcRadius) {
    const CodePageText x = NumberToPlainText(right);
    const CodePageText y = NumberToPlainText(top);
    const CodePageText r = NumberToPlainText(arcRadius);
    const CodePageText xArc = NumberToPlainText(right - arcRadius);
    const CodePageText yArc = NumberToPlainText(top - arcRadius);
    // One G-code line of the pass per source line.
    // clang-format off
    return {JoinTexts({"G00 X0 Y", r, "\r\n"}),
            JoinTexts({"\r\nG01 X0 Y", yArc,
                       "\r\nG02 X", r, " Y", y, " R", r,
                       "\r\nG01 X", xArc, " Y", y,
                       "\r\nG02 X", x, " Y", yArc, " R", r,
                       "\r\nG01 X", x, " Y", r,
                       "\r\nG02 X", xArc, " Y0 R", r,
                       "\r\nG01 X", r, " Y0",
                       "\r\nG02 X0 Y", r, " R", r,
                       "\r\n\r\n"})};
    // clang-format on
}

}  // namespace

GenerationOutcome GenerateContourProgram(const ContourParameters& p) {
    const std::pair<ContourInput, const CodePageText*> required[] = {
        {ContourInput::Length, &p.length},
        {ContourInput::Width, &p.width},
        {ContourInput::Depth, &p.depth},
        {ContourInput::StepDown, &p.stepDown},
        {ContourInput::ToolDiameter, &p.toolDiameter},
    };
    for (const auto& [input, text] : required) {
        if (CompareText(*text, "") == 0) return MissingInput{input};
    }

    const std::int32_t length = WholeMillimetres(p.length);
    const std::int32_t width = WholeMillimetres(p.width);
    const std::int32_t depth = WholeMillimetres(p.depth);
    const float step = NearestFloat(TextToNumber(p.stepDown));
    // The quotient is judged before it is cut to 32 bits, which would wrap a huge count into a
    // small one. An infinite or not-a-number quotient (a step of 0) gives no pass.
    const double quotient = ExtendedQuotient(depth, step);
    if (std::isfinite(quotient) && std::abs(std::trunc(quotient)) > kMaxPassCount) {
        return TooManyPasses{quotient};
    }
    const std::int32_t passCount = TruncateToInteger(quotient);

    const std::int32_t toolDiameter = WholeMillimetres(p.toolDiameter);
    const std::int32_t toolRadius = TruncateToInteger(TextToNumber(p.toolDiameter) / 2.0);
    const std::int32_t cornerRadius = WholeMillimetres(p.cornerRadius);

    // Sums of 32-bit integers are exact in a double and print as whole numbers.
    const double right = static_cast<double>(length) + static_cast<double>(toolDiameter);
    const double top = static_cast<double>(width) + static_cast<double>(toolDiameter);
    const PassShape shape =
        cornerRadius == 0
            ? SquareCorners(right, top)
            : CornerArcs(right, top,
                         static_cast<double>(cornerRadius) + static_cast<double>(toolRadius));

    // The text is written in place into storage sized once for the longest depth texts, then
    // cut to what was written: no reallocation and no re-copying of what is already there.
    constexpr std::string_view kDepthWord = "G01 Z";
    const std::int32_t passes = std::max(passCount, 0);  // a count of 0 or less mills nothing
    const std::size_t passRoom = kDepthWord.size() + kMaxDepthTextLength + shape.afterDepth.size();
    CodePageText program(kProgramHeader.size() + shape.returnLine.size() +
                             static_cast<std::size_t>(passes) * passRoom + kProgramFooter.size() +
                             kNumberTextSlack,
                         '\0');
    char* out = program.data();
    char* const end = program.data() + program.size();
    const auto put = [&](std::string_view piece) {
        assert(piece.size() <= static_cast<std::size_t>(end - out));
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    };
    put(kProgramHeader);
    put(shape.returnLine);
    for (std::int32_t pass = 1; pass <= passes; ++pass) {
        // The Z word holds the negated depth: "Z-0.5" for a depth of 0.5, and a negative depth
        // still gives a well-formed word.
        const double depthOfPass = static_cast<double>(step) * pass;
        put(kDepthWord);
        [[maybe_unused]] const char* const depthText = out;
        out = WritePlainNumberText(-depthOfPass, out, end);
        assert(static_cast<std::size_t>(out - depthText) <= kMaxDepthTextLength);
        put(shape.afterDepth);
    }
    put(kProgramFooter);
    program.resize(static_cast<std::size_t>(out - program.data()));
    return ContourProgram{std::move(program), passes};
}

}  // namespace gcode
