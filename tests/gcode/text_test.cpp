/*
 * Checks the byte-level text helpers: ordering, length, joining and conversion to bytes. A
 * two-byte character stands among ASCII text throughout.
 */
#include "gcode/text/text.h"

#include <gtest/gtest.h>

namespace gcode {
namespace {

#define ZHONG "\xD6\xD0"  // 中

TEST(TextOperations, CompareLengthJoinAndBytes) {
    EXPECT_EQ(CompareText("", ""), 0);
    EXPECT_EQ(CompareText("", " "), -1);
    EXPECT_EQ(CompareText(" ", ""), 1);
    // A string that is a prefix of another sorts first.
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_EQ(CompareText("abd", "abc"), 1);
    EXPECT_EQ(CompareText("\x80", "\x7F"), 1);  // bytes compare unsigned
    EXPECT_EQ(CompareText(ZHONG, "z"), 1);

    EXPECT_EQ(TextLength(""), 0u);
    // The length is counted in bytes: two for `ZHONG` and one for "a".
    EXPECT_EQ(TextLength(ZHONG "a"), 3u);

    EXPECT_EQ(JoinTexts({"", "", ""}), "");
    // Empty pieces add nothing, and line breaks and two-byte characters pass through unchanged.
    EXPECT_EQ(JoinTexts({"O2017\r\n", "", "G00", ZHONG}), "O2017\r\nG00" ZHONG);

    const auto bytes = TextToBytes("A\r\n" ZHONG);
    // "A", "\r" and "\n" take bytes 0 to 2, and the two bytes of `ZHONG` follow in their order.
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], std::byte{'A'});
    EXPECT_EQ(bytes[3], std::byte{0xD6});
    EXPECT_EQ(bytes[4], std::byte{0xD0});
    EXPECT_TRUE(TextToBytes("").empty());
}

// The examples at the top of text.h.
TEST(TextOperations, HeaderExamplesHold) {
    EXPECT_EQ(CompareText("", " "), -1);
    EXPECT_EQ(JoinTexts({"G01 X", "106", " Y0"}), "G01 X106 Y0");
    EXPECT_EQ(TextLength("12\xBA\xC1\xC3\xD7"), 6u);
}

}  // namespace
}  // namespace gcode
