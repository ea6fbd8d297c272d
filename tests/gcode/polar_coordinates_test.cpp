#include "gcode/geometry/polar_coordinates.h"

#include <gtest/gtest.h>

#include <string>

namespace gcode {
namespace {

constexpr bool kAbsolute = false;
constexpr bool kIncremental = true;

// The examples at the top of polar_coordinates.h, and the same in inches: the words count in
// the program's unit, the point comes back in mm.
TEST(PolarCoordinates, ContractExamples) {
    struct Case {
        PlanePoint at;
        PolarWords words;
        bool incremental;
        double unit;
        PlanePoint end;
    };
    const Case cases[] = {
        {{3, 4}, {10, std::nullopt}, kAbsolute, 1, {6, 8}},
        {{3, 4}, {std::nullopt, 90}, kAbsolute, 1, {0, 5}},
        {{3, 4}, {10, 90}, kIncremental, 1, {-12, 9}},
        {{3 * 25.4, 4 * 25.4}, {10, 90}, kIncremental, 25.4, {-12 * 25.4, 9 * 25.4}},
        {{0, 0}, {std::nullopt, 90}, kAbsolute, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const PolarEnd end = PolarEndPoint(c.at, c.words, c.incremental, c.unit);
        EXPECT_EQ(end.problem, nullptr);
        EXPECT_NEAR(end.point.first, c.end.first, 1e-12);
        EXPECT_NEAR(end.point.second, c.end.second, 1e-12);
    }
    const PolarEnd noAngle = PolarEndPoint({0, 0}, {5, std::nullopt}, kAbsolute, 1);
    ASSERT_NE(noAngle.problem, nullptr);
    EXPECT_EQ(std::string(noAngle.problem), "在原点用极坐标要给角度 ^");
    // -0 is the origin too.
    EXPECT_NE(PolarEndPoint({-0.0, 0}, {std::nullopt, 90}, kIncremental, 1).problem, nullptr);
}

}  // namespace
}  // namespace gcode
