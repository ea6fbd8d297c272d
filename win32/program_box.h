// The G-code box on Windows: a multi-line text box that holds a CAM program of 100 MB as
// readily as a few lines. The standard edit control measures every line when its text is set
// (half a minute for 10 MB), so this box keeps the text with an index of its lines
// (ProgramText) and measures and paints only the lines in sight.
//
// It answers the edit control's messages that the window and the preview use, with their
// meaning: WM_SETTEXT (no EN_CHANGE, as a multi-line edit box), WM_GETTEXT, WM_GETTEXTLENGTH,
// EM_GETSEL, EM_SETSEL, EM_REPLACESEL, EM_LINEFROMCHAR, EM_LINEINDEX, EM_LINELENGTH,
// EM_GETLINECOUNT, EM_GETFIRSTVISIBLELINE, EM_SCROLLCARET, EM_CANUNDO, EM_UNDO, WM_UNDO,
// WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_SETFONT, WM_GETFONT; an edit by the operator
// (typing, Enter, Backspace, Delete, cutting, pasting, undoing) reports EN_CHANGE to the
// parent. Keys: the arrows, Home, End, Page Up, Page Down (Ctrl for words and the whole text,
// Shift to select), Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Ctrl+Insert, Shift+Insert,
// Shift+Delete; the mouse puts the caret, drags a selection, double-clicks a word and scrolls
// with its wheel. Lines are not wrapped. A line break typed or pasted is CR LF.
//
// Example:
//   RegisterProgramBox();
//   HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, kProgramBoxClass, L"G0 X0\r\nG1 X5",
//                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, ...);
//   SendMessageW(box, EM_LINEINDEX, 1, 0) -> 7      SendMessageW(box, EM_LINELENGTH, 7, 0) -> 5
//   SendMessageW(box, EM_SETSEL, 12, 7); SendMessageW(box, EM_LINEFROMCHAR, -1, 0) -> 1
#pragma once

#include <windows.h>

namespace win32 {

inline constexpr wchar_t kProgramBoxClass[] = L"contour-gcode-program";

// Registers the box's window class; again does nothing.
void RegisterProgramBox();

}  // namespace win32
