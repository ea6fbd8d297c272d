// The window classes of this program, registered through one function so that every window has
// the program's icon, the arrow cursor and the dialog face the same way. Registering a class
// again does nothing.
//
//   RegisterWindowClass(L"contour-gcode", Procedure, WindowKind::Dialog);  // the form
//   RegisterWindowClass(L"contour-gcode-picture", PaneProcedure, WindowKind::Pane);
#pragma once

#include <windows.h>

namespace win32 {

enum class WindowKind {
    Dialog,  // a top-level window run by DefDlgProc, with the room it keeps its state in
    Frame,   // a top-level window of its own
    Pane,    // a child that paints every pixel itself and hears double-clicks
};

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, WindowKind kind);

}  // namespace win32
