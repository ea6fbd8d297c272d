/*
 * Checks GenerateContourProgram and the numeric helpers it is built from: byte-exact reference
 * programs, pass counts and depth texts that follow a float step, tool and corner offsets, missing
 * inputs, the refusal of huge pass counts, plain decimal depths, and sameness under every rounding
 * mode of the caller. Inputs, Program, Lines, DepthLines and FirstPass build the six texts and cut
 * the CRLF-separated output into the parts each test compares. The rounding-mode tests compute
 * their expected values first under the default mode, then switch with ScopedRoundingMode and
 * compare. ExtendedQuotient is checked against a two-step rounding and, where long double has 64
 * significand bits, against long double itself.
 */
#include "gcode/contour/contour_generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/reference_programs.h"
#include "testing/rounding_modes.h"

namespace gcode {
namespace {

// Braces the six texts in the order length, width, depth, step, tool diameter, corner radius, so
// every call below must pass them in that order.
ContourParameters Inputs(CodePageText length, CodePageText width, CodePageText depth,
                         CodePageText step, CodePageText tool, CodePageText radius) {
    return {std::move(length), std::move(width), std::move(depth),
            std::move(step),   std::move(tool),  std::move(radius)};
}

// A refused or incomplete input records a non-fatal failure and gives an empty program, so the
// test goes on and its later comparisons fail as well.
ContourProgram Program(const ContourParameters& inputs) {
    auto outcome = GenerateContourProgram(inputs);
    const auto* program = std::get_if<ContourProgram>(&outcome);
    if (program == nullptr) {
        ADD_FAILURE() << "no program";
        return {};
    }
    return *program;
}

// Splits on "\r\n" only; whatever follows the last separator is pushed even when empty, so
// "a\r\nb\r\n" gives {"a", "b", ""}.
std::vector<std::string> Lines(const CodePageText& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != CodePageText::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// rfind with position 0 is a prefix test: only lines that begin "G01 Z" are kept, which the tests
// below take as one plunge line per pass.
std::vector<std::string> DepthLines(const CodePageText& text) {
    std::vector<std::string> depths;
    for (const auto& line : Lines(text)) {
        if (line.rfind("G01 Z", 0) == 0) depths.push_back(line);
    }
    return depths;
}

// The first pass: the lines after the return line up to the empty line that ends the pass.
std::vector<std::string> FirstPass(const CodePageText& text) {
    const auto lines = Lines(text);
    std::vector<std::string> pass;
    // Index 7 is the first line after the return line; the pass ends at the first empty line or at
    // the end of the text.
    for (std::size_t i = 7; i < lines.size() && !lines[i].empty(); ++i) pass.push_back(lines[i]);
    return pass;
}

TEST(ContourGenerator, ReferenceProgramsAreByteExact) {
    const auto square = Program(Inputs("100", "60", "1", "0.5", "6", "0"));
    EXPECT_EQ(square.text, kSquareReferenceProgram);
    EXPECT_EQ(square.text.size(), 237u);
    EXPECT_EQ(square.passCount, 2);

    const auto arcs = Program(Inputs("100", "60", "1", "0.5", "6", "10"));
    EXPECT_EQ(arcs.text, kArcReferenceProgram);
    EXPECT_EQ(arcs.text.size(), 374u);

    // Full-width digits and point read as their ASCII forms; fractions of millimetres are cut.
    EXPECT_EQ(Program(Inputs("\xA3\xB1\xA3\xB0\xA3\xB0", "60.9", " 1", "\xA3\xB0\xA3\xAE\xA3\xB5",
                             "6", "10mm"))
                  .text,
              kArcReferenceProgram);
    // The same inputs always give the same text.
    EXPECT_EQ(Program(Inputs("100", "60", "1", "0.5", "6", "10")).text, arcs.text);
}

TEST(ContourGenerator, PassCountsAndDepthTextsFollowTheFloatStep) {
    const struct {
        const char* depth;
        const char* step;
        std::int32_t passes;
        const char* firstDepth;
        const char* lastDepth;
    } cases[] = {
        {"1", "0.5", 2, "G01 Z-0.5", "G01 Z-1"},
        {"1", "0.2", 4, "G01 Z-0.2000000029802", "G01 Z-0.8000000119209"},
        {"1", "0.1", 9, "G01 Z-0.1000000014901", "G01 Z-0.900000013411"},
        {"2.9", "0.5", 4, "G01 Z-0.5", "G01 Z-2"},
        {"3", "0.1", 29, "G01 Z-0.1000000014901", "G01 Z-2.900000043213"},
        {"1", "1.5", 0, nullptr, nullptr},
        {"1", "0", 0, nullptr, nullptr},
        {"1", " ", 0, nullptr, nullptr},
        {"1", "-0.5", 0, nullptr, nullptr},
        {"0", "0.5", 0, nullptr, nullptr},
        {"5000", "0.5", 10'000, "G01 Z-0.5", "G01 Z-5000"},
    };
    // The size is asserted before front() and back() are read, so a case with no depth lines never
    // touches an empty vector.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " / " + c.step);
        const auto program = Program(Inputs("100", "60", c.depth, c.step, "6", "0"));
        EXPECT_EQ(program.passCount, c.passes);
        const auto depths = DepthLines(program.text);
        ASSERT_EQ(depths.size(), static_cast<std::size_t>(c.passes));
        if (c.passes == 0) continue;
        EXPECT_EQ(depths.front(), c.firstDepth);
        EXPECT_EQ(depths.back(), c.lastDepth);
    }
}

// The tool is cut to whole millimetres and halved as an integer, and the corner radius grows by
// that half: tool "3" gives 3 and 1, so the edges lie at 60 + 3 = 63 and 100 + 3 = 103 and the
// arcs have R 10 + 1 = 11. A radius of "0.9" or "" cuts to 0 and gives straight corners.
TEST(ContourGenerator, ToolRadiusIsHalfTheTypedDiameterAndArcsMeetTheEdges) {
    const struct {
        const char* tool;
        const char* radius;
        std::vector<std::string> firstPass;
    } cases[] = {
        {"6",
         "10",
         {"G01 Z-0.5", "G01 X0 Y53", "G02 X13 Y66 R13", "G01 X93 Y66", "G02 X106 Y53 R13",
          "G01 X106 Y13", "G02 X93 Y0 R13", "G01 X13 Y0", "G02 X0 Y13 R13"}},
        // D 5, t 2, R 12: the straight moves end R short of the corners, 65 - 12 = 53.
        {"5.9",
         "10",
         {"G01 Z-0.5", "G01 X0 Y53", "G02 X12 Y65 R12", "G01 X93 Y65", "G02 X105 Y53 R12",
          "G01 X105 Y12", "G02 X93 Y0 R12", "G01 X12 Y0", "G02 X0 Y12 R12"}},
        {"3",
         "10",
         {"G01 Z-0.5", "G01 X0 Y52", "G02 X11 Y63 R11", "G01 X92 Y63", "G02 X103 Y52 R11",
          "G01 X103 Y11", "G02 X92 Y0 R11", "G01 X11 Y0", "G02 X0 Y11 R11"}},
        // D 1, t 0, R 2: each arc still reaches its end point.
        {"1",
         "2",
         {"G01 Z-0.5", "G01 X0 Y59", "G02 X2 Y61 R2", "G01 X99 Y61", "G02 X101 Y59 R2",
          "G01 X101 Y2", "G02 X99 Y0 R2", "G01 X2 Y0", "G02 X0 Y2 R2"}},
        {"6", "0.9", {"G01 Z-0.5", "G01 X0 Y66", "G01 X106 Y66", "G01 X106 Y0", "G01 X0 Y0"}},
        {"6", "", {"G01 Z-0.5", "G01 X0 Y66", "G01 X106 Y66", "G01 X106 Y0", "G01 X0 Y0"}},
        // A corner radius beyond half the width is not checked: the arcs overlap the straights.
        {"2",
         "40",
         {"G01 Z-0.5", "G01 X0 Y21", "G02 X41 Y62 R41", "G01 X61 Y62", "G02 X102 Y21 R41",
          "G01 X102 Y41", "G02 X61 Y0 R41", "G01 X41 Y0", "G02 X0 Y41 R41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " / " + c.radius);
        EXPECT_EQ(FirstPass(Program(Inputs("100", "60", "1", "0.5", c.tool, c.radius)).text),
                  c.firstPass);
    }
}

// The lambda returns CornerRadius when the outcome is not MissingInput, because a corner radius is
// never reported missing; the last case shows spaces are not empty texts.
TEST(ContourGenerator, ReportsTheFirstMissingInputOnlyForEmptyTexts) {
    const auto missing = [](const ContourParameters& inputs) {
        const auto outcome = GenerateContourProgram(inputs);
        const auto* m = std::get_if<MissingInput>(&outcome);
        return m == nullptr ? ContourInput::CornerRadius : m->input;  // CornerRadius: none missing
    };
    // Both length and depth are empty here, and only the first in input order, Length, is
    // reported.
    EXPECT_EQ(missing(Inputs("", "60", "", "0.5", "6", "0")), ContourInput::Length);
    EXPECT_EQ(missing(Inputs("100", "", "1", "0.5", "6", "0")), ContourInput::Width);
    EXPECT_EQ(missing(Inputs("100", "60", "", "", "", "0")), ContourInput::Depth);
    EXPECT_EQ(missing(Inputs("100", "60", "1", "", "6", "0")), ContourInput::StepDown);
    EXPECT_EQ(missing(Inputs("100", "60", "1", "0.5", "", "0")), ContourInput::ToolDiameter);
    EXPECT_EQ(missing(Inputs(" ", " ", " ", " ", " ", "")), ContourInput::CornerRadius);
}

// A step of 1.5 or 0 gives no pass, so the program is just header, one G00 return line and footer;
// with a corner radius of 10 and tool 6 the return line starts at Y13, the grown radius.
TEST(ContourGenerator, WithoutPassesTheReturnLineBelongsToTheCurrentInputs) {
    const std::string header(kProgramHeader);
    const std::string footer(kProgramFooter);
    // A first generation with passes and arcs leaves nothing behind for the next one.
    Program(Inputs("100", "60", "1", "0.5", "6", "10"));
    EXPECT_EQ(Program(Inputs("100", "60", "1", "1.5", "6", "0")).text,
              header + "G00 X0 Y0\r\n" + footer);
    EXPECT_EQ(Program(Inputs("100", "60", "1", "0", "6", "10")).text,
              header + "G00 X0 Y13\r\n" + footer);
}

// A negative depth over a negative step gives a positive quotient of 4 passes, and the Z words
// come out positive with a single sign each.
TEST(ContourGenerator, NegativeDepthsGiveWellFormedZWords) {
    const auto program = Program(Inputs("100", "60", "-2", "-0.5", "6", "0"));
    EXPECT_EQ(DepthLines(program.text),
              (std::vector<std::string>{"G01 Z0.5", "G01 Z1", "G01 Z1.5", "G01 Z2"}));
    EXPECT_EQ(program.text.find("Z--"), CodePageText::npos);
}

// The bound is judged on the quotient itself: cut to 32 bits first, a huge count would wrap
// into a small one (838, 499 or no pass at all for the first three rows).
TEST(ContourGenerator, RefusesQuotientsBeyondTenThousandPassesBeforeTheyWrap) {
    const struct {
        const char* depth;
        const char* step;
        bool refused;
        std::int32_t passes;  // when not refused
    } cases[] = {
        {"5000", "1.164153e-6", true, 0},
        {"4294968", "0.001", true, 0},
        {"2147483647", "0.5", true, 0},
        {"10001", "1", true, 0},
        {"1000", "1e-30", true, 0},
        {"1", "1e-9", true, 0},
        {"-10001", "1", true, 0},  // a negative quotient of the same size
        {"-2147483648", "0.5", true, 0},
        {"10000", "1", false, 10'000},
        {"5000", "0.5", false, 10'000},
        {"10000.9", "1", false, 10'000},  // the depth is cut to 10000 first
        {"20001", "2", false, 10'000},    // 10000.5
        {"100009", "10", false, 10'000},  // 10000.9
        {"-10000", "1", false, 0},        // a negative count mills nothing
        {"1", "0", false, 0},             // an infinite quotient
        {"0", "0", false, 0},             // not a number
        {"1", "1e-45", true, 0},          // a subnormal step
        {"0", "1e-45", false, 0},
    };
    // Each row checks only whether the outcome is TooManyPasses and, if not, the pass count; the
    // rows put the line between a quotient of 10000.9, accepted as 10000, and 10001, refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " / " + c.step);
        const auto outcome =
            GenerateContourProgram(Inputs("100", "60", c.depth, c.step, "6", "10"));
        ASSERT_EQ(std::holds_alternative<TooManyPasses>(outcome), c.refused);
        if (c.refused) {
            // The refused quotient is reported unwrapped, so its size is at least one past the
            // limit whatever its sign.
            EXPECT_GE(std::abs(std::get<TooManyPasses>(outcome).quotient), kMaxPassCount + 1.0);
        } else {
            EXPECT_EQ(std::get<ContourProgram>(outcome).passCount, c.passes);
        }
    }
}

// A step of 0.0001 is held as a float a little below it, so the first depth prints as
// 0.00009999999747379, and 10000 of them stay just short of 1; no depth is written with an
// exponent.
TEST(ContourGenerator, WritesEveryDepthInPlainDecimalForm) {
    const auto program = Program(Inputs("100", "60", "1", "0.0001", "6", "0"));
    EXPECT_EQ(program.passCount, 10'000);
    const auto depths = DepthLines(program.text);
    ASSERT_EQ(depths.size(), 10'000u);
    EXPECT_EQ(depths.front(), "G01 Z-0.00009999999747379");
    EXPECT_EQ(depths[1], "G01 Z-0.0001999999949476");
    EXPECT_EQ(depths.back(), "G01 Z-0.9999999747379");
    EXPECT_EQ(program.text.find('e'), CodePageText::npos);

    // The largest depths: a whole depth near 2^31 in no more than 10000 passes.
    const auto deep = Program(Inputs("100", "60", "2147483647", "214748.37", "6", "0"));
    EXPECT_EQ(deep.passCount, 9'999);
    EXPECT_EQ(DepthLines(deep.text).back(), "G01 Z-2147269001.625");
}

// The examples at the top of contour_generator.h.
TEST(ContourGenerator, HeaderExamplesHold) {
    const auto square = Program(Inputs("100", "60", "1", "0.5", "6", "0"));
    EXPECT_EQ(square.passCount, 2);
    EXPECT_EQ(square.text.size(), 237u);
    EXPECT_EQ(FirstPass(square.text),
              (std::vector<std::string>{"G01 Z-0.5", "G01 X0 Y66", "G01 X106 Y66", "G01 X106 Y0",
                                        "G01 X0 Y0"}));
    const auto fine = Program(Inputs("100", "60", "1", "0.0001", "6", "0"));
    EXPECT_EQ(fine.passCount, 10'000);
    EXPECT_EQ(DepthLines(fine.text).front(), "G01 Z-0.00009999999747379");
    EXPECT_EQ(Program(Inputs("100", "60", "5000", "0.5", "6", "10")).passCount, 10'000);
    const auto refused = GenerateContourProgram(Inputs("100", "60", "5001", "0.5", "6", "10"));
    // 5001 / 0.5 is 10002, past the limit, so no program is made and the quotient is handed back.
    EXPECT_EQ(std::get<TooManyPasses>(refused).quotient, 10'002.0);
    const auto missing = GenerateContourProgram(Inputs("100", "", "1", "0.5", "6", "0"));
    EXPECT_EQ(std::get<MissingInput>(missing).input, ContourInput::Width);

    EXPECT_EQ(WholeMillimetres("12.7mm"), 12);
    // 3000000000 is past the 32-bit range and wraps: 3000000000 - 2^32 = -1294967296.
    EXPECT_EQ(TruncateToInteger(3000000000.0), -1294967296);
}

// The program and the numbers it is built from are the same in every rounding mode of the
// caller.
class InEveryRoundingMode : public testing::TestWithParam<RoundingMode> {};
// Runs each TEST_P below once per mode in kRoundingModes, named by RoundingModeName.
INSTANTIATE_TEST_SUITE_P(ContourGenerator, InEveryRoundingMode, testing::ValuesIn(kRoundingModes),
                         RoundingModeName);

// Values are cut toward zero, then only the low 32 bits are kept: 2^32 gives 0 and -4294967297
// gives -1; values past the 64-bit range, infinities and NaN all give 0.
TEST_P(InEveryRoundingMode, TruncateToIntegerCutsTowardZeroAndWrapsLikeA64BitInteger) {
    static const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {12.9, 12},
        {-12.9, -12},
        {-0.5, 0},
        {2147483647.9, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {3000000000.0, -1294967296},
        {4294967296.0, 0},
        {4294967296.7, 0},
        {-4294967297.0, -1},
        {9223372036854774784.0, -1024},  // the largest double below 2^63, low 32 bits
        {-9223372036854775808.0, 0},     // -2^63 itself
        {1e19, 0},
        {-1e19, 0},
        {HUGE_VAL, 0},
        {-HUGE_VAL, 0},
        {std::nan(""), 0},
    };
    // The cases are built before the mode is switched; only the calls under test run in
    // GetParam()'s mode.
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(TruncateToInteger(value), expected);
    }
}

// Results are compared as bit patterns, so -0 and 0 differ. 1 + 2^-24 lies exactly halfway between
// 1 and the next float, and ties go to the neighbour with an even last bit, here 1.
TEST_P(InEveryRoundingMode, NearestFloatRoundsToNearestWithTiesToEven) {
    const float largest = FLT_MAX;
    const float smallest = std::numeric_limits<float>::denorm_min();
    static const struct {
        double value;
        float expected;
    } cases[] = {
        {0.1, 0.1f},
        {-0.1, -0.1f},
        {0.173, 0.173f},
        {0.7, 0.7f},
        {1.0 + 0x1p-24, 1.0f},                       // a tie goes to the even neighbour, down
        {1.0 + 0x3p-24, 1.0f + 0x1p-22f},            // and up
        {1.0 + 0x1p-24 + 0x1p-52, 1.0f + 0x1p-23f},  // just above a tie
        {static_cast<double>(largest) + 0x1p102, largest},    // below the tie
        {static_cast<double>(largest) + 0x1p103, HUGE_VALF},  // the tie: the even one is 2^128
        {-1e39, -HUGE_VALF},
        {0x1p-150, 0.0f},  // half the smallest float: tie, to even zero
        {-0x1p-150, -0.0f},
        {0x1p-150 + 0x1p-200, smallest},   // just above it
        {0x3p-150, 2 * smallest},          // 1.5 smallest: tie, to even 2
        {0x1p-140 + 0x1p-151, 0x1p-140f},  // a subnormal float, below half a unit
        {std::numeric_limits<double>::denorm_min(), 0.0f},
        {0.0, 0.0f},
        {-0.0, -0.0f},
        {HUGE_VAL, HUGE_VALF},
        {-HUGE_VAL, -HUGE_VALF},
    };
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(NearestFloat(value)),
                  std::bit_cast<std::uint32_t>(expected));
    }
    // NaN is checked apart because no bit pattern is fixed for it.
    EXPECT_TRUE(std::isnan(NearestFloat(std::nan(""))));
}

// The fixed seed gives the same doubles each run; static_cast<float> is done before the mode
// switch, under the default nearest mode, and serves as the reference. NaN inputs are skipped.
TEST_P(InEveryRoundingMode, NearestFloatAgreesWithTheDefaultConversionOnSeededDoubles) {
    // Bit patterns of every exponent, and so every part of the float range and beyond it.
    std::mt19937_64 random(1996);
    std::vector<std::pair<double, float>> expected;
    for (int i = 0; i < 200'000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isnan(value)) expected.emplace_back(value, static_cast<float>(value));
    }
    const ScopedRoundingMode mode(GetParam());
    for (const auto& [value, nearest] : expected) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(NearestFloat(value)),
                  std::bit_cast<std::uint32_t>(nearest))
            << std::hexfloat << value;
    }
}

// Each program is first generated under the caller's current mode, then again under the
// parameter's mode, and the texts must match byte for byte.
TEST_P(InEveryRoundingMode, GivesTheSameProgram) {
    // Steps that no float holds exactly, depths past 2^31, odd and fractional tools, corner arcs.
    const ContourParameters inputs[] = {
        Inputs("100", "60", "1", "0.1", "6", "0"),
        Inputs("100", "60", "3", "0.173", "5.9", "10"),
        Inputs("100.9", "60", "1", "0.0001", "7", "2"),
        Inputs("1e10", "-60", "2147483647", "214748.37", "6", "3"),
        Inputs("100", "60", "-2", "-0.7", "1", "0.9"),
    };
    std::vector<CodePageText> nearest;
    for (const auto& input : inputs) nearest.push_back(Program(input).text);
    const ScopedRoundingMode mode(GetParam());
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Program(inputs[i]).text, nearest[i]);
    }
}

TEST(ExtendedQuotient, RoundsTo64BitsThenToDouble) {
    // The exact quotient 2303051658432301.75 rounds directly to ...301.5, but through a 64-bit
    // significand to ...302.
    const float step = 0x1.94c708p-21f;
    EXPECT_EQ(ExtendedQuotient(1736401420, step), 2303051658432302.0);
    EXPECT_NE(static_cast<double>(1736401420) / static_cast<double>(step), 2303051658432302.0);

    EXPECT_EQ(ExtendedQuotient(1, 0.5f), 2.0);
    EXPECT_EQ(ExtendedQuotient(-3, 0.5f), -6.0);
    // Division by a zero step gives an infinity with the depth's sign, 0 / 0 gives NaN, 0 over a
    // negative step gives -0, and a finite depth over an infinite step gives 0.
    EXPECT_EQ(ExtendedQuotient(1, 0.0f), HUGE_VAL);
    EXPECT_EQ(ExtendedQuotient(-1, 0.0f), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(ExtendedQuotient(0, 0.0f)));
    EXPECT_TRUE(std::signbit(ExtendedQuotient(0, -1.0f)));
    EXPECT_EQ(ExtendedQuotient(5, HUGE_VALF), 0.0);
}

#if LDBL_MANT_DIG == 64
// Where long double has a 64-bit significand (x86-64), it is the reference.
TEST(ExtendedQuotient, AgreesWithLongDoubleOnSeededOperands) {
    std::mt19937_64 random(2017);
    for (int i = 0; i < 1'000'000; ++i) {
        const auto depth = static_cast<std::int32_t>(random());
        const auto bits = static_cast<std::uint32_t>(random());
        float step;
        std::memcpy(&step, &bits, sizeof step);
        if (std::isnan(step)) continue;
        const auto expected = static_cast<double>(static_cast<long double>(depth) / step);
        const double actual = ExtendedQuotient(depth, step);
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(actual));
            continue;
        }
        // The sign is asserted separately because ASSERT_EQ treats -0 and 0 as equal.
        ASSERT_EQ(std::signbit(actual), std::signbit(expected)) << depth << " / " << step;
        ASSERT_EQ(actual, expected) << depth << " / " << std::hexfloat << step;
    }
}
#endif

}  // namespace
}  // namespace gcode
