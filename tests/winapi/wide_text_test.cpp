// CodePageText, UTF-8 and the Windows API's UTF-16, and the executable's folder, under wine.
#include "winapi/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "winapi/executable_folder.h"

namespace {

TEST(WideText, TextAndUtf16RoundTrip) {
    struct Case {
        std::string text;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"G\xB4\xFA\xC2\xEB", L"G代码"},
        {"\xA3\xB1\xA3\xB2\xBA\xC1\xC3\xD7", L"１２毫米"},
        {"O2017\r\nG00 Z5\r\n%", L"O2017\r\nG00 Z5\r\n%"},  // line ends kept as they are
        {"\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\xA3\xBA", L"保存失败："},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(winapi::TextToWide(c.text), c.wide);
        EXPECT_EQ(winapi::WideToText(c.wide), c.text);
    }
}

TEST(WideText, ACharacterTheCodePageLacksIsNoLookAlike) {
    // Read as a number, "1²" must stay 1: the ² may not turn into a 2.
    const std::string text = winapi::WideToText(L"1²");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '1');
    EXPECT_EQ(text.find('2'), std::string::npos);
}

TEST(WideText, Utf8FromTheUserMustDecodeTheProgramsWordsAlwaysShow) {
    EXPECT_EQ(winapi::Utf8ToWide("１２毫米"), L"１２毫米");
    EXPECT_EQ(winapi::Utf8ToWide(""), L"");
    EXPECT_EQ(winapi::Utf8ToWide("\xFF"), std::nullopt);
    EXPECT_EQ(winapi::Utf8ToWideReplacing("信息："), L"信息：");
    EXPECT_EQ(winapi::Utf8ToWideReplacing("a\xFF"), L"a\uFFFD");
}

TEST(ExecutableFolder, HoldsThisProgram) {
    const std::wstring folder = winapi::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    const std::wstring self = folder + L"wide_text_test.exe";
    EXPECT_NE(::_wfopen(self.c_str(), L"rb"), nullptr);
}

}  // namespace
