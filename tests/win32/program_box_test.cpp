// The G-code box as the window and the preview speak to it: the edit control's messages with
// their meaning, keys typed into it, and a notice to the parent for each edit by the operator
// and none for text set by the program. The box sits in a hidden window of the test's own, on a
// private X server (on_display.sh).
#include "win32/program_box.h"

#include <gtest/gtest.h>

#include <string>

#include "win32/window_text.h"

namespace {

int changes = 0;

LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++changes;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class ProgramBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW parentClass{};
        parentClass.lpfnWndProc = Parent;
        parentClass.hInstance = ::GetModuleHandleW(nullptr);
        parentClass.lpszClassName = L"program-box-test";
        ::RegisterClassW(&parentClass);
        parent_ = ::CreateWindowExW(0, L"program-box-test", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    parentClass.hInstance, nullptr);
        ASSERT_NE(parent_, nullptr);
        win32::RegisterProgramBox();
        box_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, win32::kProgramBoxClass, L"G0 X0\r\nG1 X5",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0, 300, 200,
                                 parent_, nullptr, parentClass.hInstance, nullptr);
        ASSERT_NE(box_, nullptr);
        changes = 0;
    }
    void TearDown() override { ::DestroyWindow(parent_); }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(box_, message, wParam, lParam);
    }
    void Type(const std::wstring& keys) {
        for (const wchar_t key : keys) Send(WM_CHAR, key);
    }
    void Press(WPARAM key) { Send(WM_KEYDOWN, key); }
    std::size_t Caret() {
        DWORD start = 0;
        DWORD end = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end) << "a selection where a caret was expected";
        return start;
    }

    HWND parent_ = nullptr;
    HWND box_ = nullptr;
};

TEST_F(ProgramBoxTest, WorkedExample) {
    EXPECT_EQ(Send(EM_LINEINDEX, 1), 7);
    EXPECT_EQ(Send(EM_LINELENGTH, 7), 5);
    Send(EM_SETSEL, 12, 7);
    EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    DWORD start = 0;
    DWORD end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 7U);
    EXPECT_EQ(end, 12U);
}

TEST_F(ProgramBoxTest, AnswersTheEditControlsMessages) {
    EXPECT_EQ(win32::WindowText(box_), L"G0 X0\r\nG1 X5");
    EXPECT_EQ(Send(EM_GETLINECOUNT), 2);
    EXPECT_EQ(Send(EM_LINEINDEX, 2), -1);  // no such line
    EXPECT_EQ(Send(EM_LINEFROMCHAR, 99), 1);

    ::SetWindowTextW(box_, L"(零件)\r\nG0 X0\r\nM30\r\n");
    EXPECT_EQ(changes, 0);  // set by the program: no notice, as a multi-line edit box
    EXPECT_EQ(Caret(), 0U);
    EXPECT_EQ(Send(EM_GETLINECOUNT), 4);
    EXPECT_EQ(Send(EM_LINEINDEX, 2), 13);
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 18);

    // A short buffer takes what fits, ended by NUL.
    wchar_t buffer[4] = {};
    EXPECT_EQ(Send(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer), L"(零件");

    Send(EM_SETSEL, 0, -1);  // all
    DWORD end = 0;
    Send(EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 18U);
    Send(EM_SETSEL, static_cast<WPARAM>(-1), 0);  // deselected, the caret kept
    EXPECT_EQ(Caret(), 18U);

    Send(EM_SETSEL, 6, 13);
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"G1 X1\nG1 Y1\n"));
    EXPECT_EQ(win32::WindowText(box_), L"(零件)\r\nG1 X1\r\nG1 Y1\r\nM30\r\n");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Send(EM_CANUNDO));
    Send(EM_UNDO);
    EXPECT_EQ(win32::WindowText(box_), L"(零件)\r\nG0 X0\r\nM30\r\n");
    EXPECT_EQ(changes, 2);
}

TEST_F(ProgramBoxTest, KeysEditAndMoveAsInAnEditBox) {
    ::SetWindowTextW(box_, L"G0 X0\r\nG1 X5\r\n");
    Press(VK_DOWN);
    Press(VK_END);
    EXPECT_EQ(Caret(), 12U);
    Type(L" Y2\r");  // Enter breaks the line with CR LF
    EXPECT_EQ(win32::WindowText(box_), L"G0 X0\r\nG1 X5 Y2\r\n\r\n");
    EXPECT_EQ(changes, 4);
    Type(L"\b\b");  // the line break is one step back, then the 2
    EXPECT_EQ(win32::WindowText(box_), L"G0 X0\r\nG1 X5 Y\r\n");
    Press(VK_HOME);
    EXPECT_EQ(Caret(), 7U);
    Press(VK_LEFT);  // over the CR LF at once
    EXPECT_EQ(Caret(), 5U);
    Press(VK_DELETE);
    EXPECT_EQ(win32::WindowText(box_), L"G0 X0G1 X5 Y\r\n");
    Type(L"\x01");  // Ctrl+A
    Type(L"M2");
    EXPECT_EQ(win32::WindowText(box_), L"M2");
    Type(L"\x1A");  // Ctrl+Z takes back the typed word and the selection it replaced
    EXPECT_EQ(win32::WindowText(box_), L"G0 X0G1 X5 Y\r\n");
}

}  // namespace
