// The G-code box's text and its line index: the index kept through edits is the one built
// afresh, lines end at LF with their CR left out, and one edit is undone and redone.
#include "win32/program_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win32::ProgramText;

std::vector<std::size_t> LineStarts(const ProgramText& text) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < text.LineCount(); ++line)
        starts.push_back(text.LineStart(line));
    return starts;
}

TEST(ProgramText, WorkedExample) {
    ProgramText text(L"G0 X0\r\nG1 X5\r\n");
    EXPECT_EQ(text.LineCount(), 3U);
    EXPECT_EQ(text.LineStart(1), 7U);
    EXPECT_EQ(text.LineLength(1), 5U);
    EXPECT_EQ(text.LineOf(8), 1U);
    EXPECT_EQ(text.Replace(7, 9, L"G2"), 9U);
    EXPECT_EQ(text.Text(), L"G0 X0\r\nG2 X5\r\n");
    EXPECT_EQ(text.Undo(), 9U);
    EXPECT_EQ(text.Text(), L"G0 X0\r\nG1 X5\r\n");
    EXPECT_EQ(win32::WithCrLf(L"G0\nG1\r\nM2\r"), L"G0\r\nG1\r\nM2\r\n");
}

TEST(ProgramText, LinesEndAtLineFeedsWithoutTheirCarriageReturn) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"", {L""}},
        {L"G0", {L"G0"}},
        {L"G0\r\n", {L"G0", L""}},
        {L"G0\nG1\r\n\r\nM2", {L"G0", L"G1", L"", L"M2"}},
        {L"G0\rG1", {L"G0\rG1"}},  // a lone CR breaks no line, as the reader counts them
        {L"\r\n\r\n", {L"", L"", L""}},
        {L"(零件)\r\nG1", {L"(零件)", L"G1"}},
    };
    for (const Case& c : cases) {
        const ProgramText text(c.text);
        ASSERT_EQ(text.LineCount(), c.lines.size()) << testing::PrintToString(c.text);
        for (std::size_t line = 0; line < c.lines.size(); ++line) {
            EXPECT_EQ(text.Line(line), c.lines[line]) << line;
            EXPECT_EQ(text.LineLength(line), c.lines[line].size());
            EXPECT_EQ(text.LineOf(text.LineStart(line)), line);
        }
        EXPECT_EQ(text.LineOf(text.Length()), c.lines.size() - 1);
    }
}

TEST(ProgramText, AnEditKeepsTheIndexThatTheTextWouldBuildAfresh) {
    struct Case {
        const wchar_t* before;
        std::size_t start;
        std::size_t end;
        const wchar_t* inserted;
    };
    const Case cases[] = {
        {L"G0\r\nG1\r\nG2\r\n", 4, 4, L"X1\r\nY2\r\n"},  // lines added in the middle
        {L"G0\r\nG1\r\nG2\r\n", 2, 8, L""},              // lines joined
        {L"G0\r\nG1\r\nG2\r\n", 0, 12, L"M2"},           // everything replaced
        {L"G0\r\nG1\r\nG2", 10, 10, L"\r\n"},            // a line broken at the end
        {L"G0\r\nG1", 3, 4, L""},                        // the LF of a CR LF alone
        {L"G0\r\nG1\r\nG2\r\n", 4, 6, L"\n\n\n"},        // a line replaced by several
        {L"", 0, 0, L"\r\n"},
        {L"G0\r\nG1", 6, 99, L"X"},  // an end past the text stops at it
    };
    for (const Case& c : cases) {
        ProgramText text(c.before);
        text.Replace(c.start, c.end, c.inserted);
        std::wstring expected = c.before;
        expected.replace(c.start, c.end - c.start, c.inserted);
        EXPECT_EQ(text.Text(), expected);
        EXPECT_EQ(LineStarts(text), LineStarts(ProgramText(expected)))
            << testing::PrintToString(expected);
        ASSERT_TRUE(text.Undo().has_value());
        EXPECT_EQ(text.Text(), c.before);
        EXPECT_EQ(LineStarts(text), LineStarts(ProgramText(c.before)));
    }
}

TEST(ProgramText, UndoTakesBackTheTypedWordAndRedoesItWhenPressedAgain) {
    ProgramText text(L"G1 \r\n");
    std::size_t at = 3;
    for (const wchar_t c : std::wstring(L"X12")) at = text.Replace(at, at, {&c, 1}, true);
    text.Replace(at, at, L"\r\n");  // pasted, not typed: an edit of its own
    EXPECT_EQ(text.Undo(), 6U);
    EXPECT_EQ(text.Text(), L"G1 X12\r\n");
    EXPECT_EQ(text.Undo(), 8U);  // redone
    EXPECT_EQ(text.Text(), L"G1 X12\r\n\r\n");

    ProgramText typed(L"G1 \r\n");
    at = 3;
    for (const wchar_t c : std::wstring(L"X12")) at = typed.Replace(at, at, {&c, 1}, true);
    EXPECT_TRUE(typed.CanUndo());
    EXPECT_EQ(typed.Undo(), 3U);
    EXPECT_EQ(typed.Text(), L"G1 \r\n");
    typed.Assign(L"M2");
    EXPECT_FALSE(typed.CanUndo());
}

}  // namespace
