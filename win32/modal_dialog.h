// The frame both of the program's dialogs are built in: a dialog made at run time, with a title
// bar, a close box and nothing else until its procedure makes its controls (on WM_INITDIALOG,
// in the program's font and scaled to the screen). While it runs, `owner` and every other
// top-level window of this thread take no input; they are enabled again when it returns.
//
// Example: RunModalDialog(mainWindow, MessageProcedure, reinterpret_cast<LPARAM>(&message))
// returns whatever the procedure passed to EndDialog, or -1 when the dialog cannot be made.
#pragma once

#include <windows.h>

namespace win32 {

INT_PTR RunModalDialog(HWND owner, DLGPROC procedure, LPARAM parameter);

// A child control of a dialog in its font: a window of `className` with `text` at `place`.
HWND AddControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                RECT place, HFONT font);

// The size of `text` in `font` on one line (or broken into lines no wider than `wrapWidth`).
SIZE TextSize(HFONT font, const wchar_t* text, int wrapWidth = 0);

}  // namespace win32
