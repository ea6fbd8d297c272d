// The reader's numbers in every rounding mode of the caller: each coordinate and feed rate is
// the double nearest to the decimal written, short or long, as in the default mode.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "gcode/reader/toolpath.h"
#include "testing/rounding_modes.h"

namespace gcode {
namespace {

std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

class ToolpathNumbers : public testing::TestWithParam<RoundingMode> {};
INSTANTIATE_TEST_SUITE_P(EveryRoundingMode, ToolpathNumbers, testing::ValuesIn(kRoundingModes),
                         RoundingModeName);

TEST_P(ToolpathNumbers, AreTheNearestDoubles) {
    // Short decimals, which a fast path may read, and ones of more than 15 significant digits.
    const struct {
        double x, y, z, feed;
        const char* line;
    } moves[] = {
        {0.1, -2.345, -0.1000000014901, 123.456, "G01 X0.1 Y-2.345 Z-0.1000000014901 F123.456"},
        {0.3, 2.7, -0.9000000357628, 0.7, "G01 X.3 Y2.7 Z-0.9000000357628 F0.7"},
        {1234.5678901234567, 0.12345678901234567, -58.6469976157, 1e-7,
         "G01 X1234.5678901234567 Y0.12345678901234567 Z-58.6469976157 F0.0000001"},
        {99999.99999999999, -0.30000000000000004, -1.000000014901, 3.3333333333333335,
         "G01 X99999.99999999999 Y-0.30000000000000004 Z-1.000000014901 F3.3333333333333335"},
    };
    std::string program = "G21 G90\n";
    for (const auto& move : moves) program += std::string(move.line) + "\n";
    program += "M30\n";

    const ScopedRoundingMode mode(GetParam());
    const Toolpath path = ReadToolpath(program);
    ASSERT_TRUE(path.problems.empty()) << path.problems.front().message;
    ASSERT_EQ(path.moves.size(), std::size(moves));
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(moves[i].line);
        EXPECT_EQ(Bits(path.moves[i].end.x), Bits(moves[i].x));
        EXPECT_EQ(Bits(path.moves[i].end.y), Bits(moves[i].y));
        EXPECT_EQ(Bits(path.moves[i].end.z), Bits(moves[i].z));
        EXPECT_EQ(Bits(path.moves[i].feedRate), Bits(moves[i].feed));
    }
}

}  // namespace
}  // namespace gcode
