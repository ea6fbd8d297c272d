#include "opening/program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

namespace {

using opening::Opened;
using opening::ProgramFromBytes;
using opening::Refusal;

std::string TextOf(const Opened& opened) {
    const auto* text = std::get_if<gcode::CodePageText>(&opened);
    return text ? *text : "(refused)";
}

// The worked examples of the header, and what a file may hold besides.
TEST(ProgramFromBytes, GivesTheBoxTextInTheCodePageWithCrLfLines) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view bytes;
        std::string_view text;
    } cases[] = {
        {"G0 X1\nM30\n", "G0 X1\r\nM30\r\n"},
        {"G0 X1\r\nM30\r\n", "G0 X1\r\nM30\r\n"},
        {"G0 X1\rM30\r", "G0 X1\r\nM30\r\n"},          // old Mac line ends
        {"G0\r\n\nX1\r\r\n", "G0\r\n\r\nX1\r\n\r\n"},  // empty lines stay lines
        {"(\xE4\xBB\xA3)", "(\xB4\xFA)"},              // 代 in UTF-8
        {"\xEF\xBB\xBF%\n", "%\r\n"},                  // a byte order mark is not the program's
        {"(\xB4\xFA\xC2\xEB)", "(\xB4\xFA\xC2\xEB)"},  // 代码 in GB18030 stays as it is
        {"(\x81\x30\x81\x30)", "(\x81\x30\x81\x30)"},  // GB18030's four-byte form (U+0080)
        {"(\xA3\xB1\xA3\xB2)\n", "(\xA3\xB1\xA3\xB2)\r\n"},  // １２ full width, GB18030
        {"(\xF0\x9F\x98\x80)", "(\x94\x39\xFC\x36)"},        // 😀 beyond the BMP, UTF-8
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(ProgramFromBytes(c.bytes)), c.text) << c.bytes;
    }
}

TEST(ProgramFromBytes, RefusesWhatIsNotText) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view bytes;
        Refusal refusal;
    } cases[] = {
        {"G0\0X1"sv, Refusal::HoldsNul},
        {"G\0001\0"sv, Refusal::HoldsNul},         // UTF-16 looks like this
        {"\xFF\xFE"sv, Refusal::NotText},          // 0xFF starts nothing in either
        {"(\xB4)"sv, Refusal::NotText},            // a lead byte without its trail
        {"\x80"sv, Refusal::NotText},              // a trail byte alone
        {"\x81\x30\x81"sv, Refusal::NotText},      // four-byte form cut short
        {"\xFE\x39\xFE\x39"sv, Refusal::NotText},  // beyond the last character
        {"\x85\x30\x81\x30"sv, Refusal::NotText},  // between the planes: no character
    };
    for (const auto& c : cases) {
        const Opened opened = ProgramFromBytes(c.bytes);
        ASSERT_TRUE(std::holds_alternative<Refusal>(opened)) << c.bytes;
        EXPECT_EQ(std::get<Refusal>(opened), c.refusal) << c.bytes;
    }
}

TEST(Encodings, Utf8IsTheStandardsOwn) {
    // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8 (each is
    // valid GB18030 structure or not, which is the other question).
    for (const std::string_view bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                       "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xE4\xBB"}) {
        EXPECT_FALSE(opening::IsUtf8(bad)) << bad;
    }
    for (const std::string_view good : {"", "G0", "\xC2\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_TRUE(opening::IsUtf8(good)) << good;
    }
}

class ProgramFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("program_file_test_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const char* name, std::string_view bytes) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(ProgramFile, ReadsTheWholeFileByTheSameRule) {
    // Larger than one read, so the pieces must join.
    std::string program;
    for (int i = 0; i < 20000; ++i) program += "G1 X" + std::to_string(i) + " (\xE4\xBB\xA3)\n";
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += "G1 X" + std::to_string(i) + " (\xB4\xFA)\r\n";
    EXPECT_EQ(TextOf(opening::ReadProgramFile(Write("surface.nc", program))), expected);
}

TEST_F(ProgramFile, WhatCannotBeReadIsRefusedAsUnreadable) {
    for (const std::filesystem::path& path : {folder_ / "missing.nc", folder_}) {
        const Opened opened = opening::ReadProgramFile(path);
        ASSERT_TRUE(std::holds_alternative<Refusal>(opened)) << path;
        EXPECT_EQ(std::get<Refusal>(opened), Refusal::Unreadable) << path;
    }
}

TEST(RefusalMessage, SaysWhyInChinese) {
    EXPECT_EQ(opening::RefusalMessage(Refusal::Unreadable), "读取失败：");
    EXPECT_EQ(opening::RefusalMessage(Refusal::HoldsNul), "不是文本文件（含有空字节）：");
    EXPECT_EQ(opening::RefusalMessage(Refusal::NotText),
              "不是文本文件（既不是 UTF-8 也不是 GB18030）：");
}

}  // namespace
