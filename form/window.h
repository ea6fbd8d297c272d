// What a window does for the form: the few operations through which form::Form reads and
// changes the controls and talks to the user. A window (Qt on Linux, Win32 on Windows)
// implements it on its toolkit; the form's tests implement it with a script.
//
// Two kinds of text cross it. What the user typed or a box holds is gcode::CodePageText (GB18030
// bytes, lines separated by CR LF); the program's own words (messages, the question, the proposal)
// are UTF-8, as every fixed text of the program is. Paths are std::filesystem::path in the
// platform's own spelling (bytes on Linux, UTF-16 on Windows), so nothing typed is lost on the
// way to the file system. Every call runs on the window's thread; the two dialogs are modal
// and return only once the user has ended them. No call may throw, except std::bad_alloc.
//
// Example, the road of a save as the form takes it (the program box holds "M30"):
//   ReadBox(ProgramBox)                       -> "M30"
//   AskText("请输入文件名", "G代码", name)      -> the user accepts: name = "G\xB4\xFA\xC2\xEB"
//   DesktopFolder()                           -> "/home/op/桌面"
//   FileSystemName("G\xB4\xFA\xC2\xEB.txt")   -> "G代码.txt" (UTF-8 bytes on Linux)
//   (the form writes /home/op/桌面/G代码.txt)
//   SetDefaultButton(SaveButton)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "form/controls.h"
#include "gcode/text/text.h"

namespace form {

// A message for the user: the program's words and, after them, the path of the file it is
// about (empty for none). A window shows the path as the file system names it.
struct Message {
    std::string text;  // UTF-8
    std::filesystem::path file;

    friend bool operator==(const Message&, const Message&) = default;
};

class Window {
  public:
    virtual ~Window() = default;

    // Exactly what the box shows now, typed or set: a parameter box or the program box (whose
    // line breaks become CR LF, whatever the toolkit keeps). An empty box gives "".
    virtual gcode::CodePageText ReadBox(Control box) const = 0;

    // The box's whole content becomes `text`, shown at once from its first line, with the
    // caret at the start of the text and nothing selected. The focus does not move.
    virtual void ReplaceBox(Control box, const gcode::CodePageText& text) = 0;

    // `control` gets the keyboard focus. Neither selects a box's text nor moves its caret.
    virtual void MoveFocus(Control control) = 0;

    // `button` becomes the default button (drawn with the platform's emphasis); the other
    // button becomes a normal one. The focus does not move.
    virtual void SetDefaultButton(Control button) = 0;

    // Presses `button` as a click on it does, so that whatever a press sets off in the window
    // runs before the call returns; for the form's buttons that is Form::Generate or Form::Save.
    virtual void PressButton(Control button) = 0;

    // Shows the message box: caption "信息：", the message, one OK button, no icon, modal for
    // the whole program; returns when the user has closed it (OK, Enter, Esc or the close
    // box), or at once when the box cannot be shown.
    virtual void ShowMessage(const Message& message) = 0;

    // Asks for one line in the name dialog captioned `title` ("请输入：" when empty), the box
    // starting with `initial`, all selected. Accepting writes the box's text exactly as it
    // stands, possibly empty, to `target` and gives true; cancelling (the cancel button, Esc,
    // the close box) or a dialog that cannot be shown leaves `target` alone and gives false.
    virtual bool AskText(std::string_view title, std::string_view initial,
                         gcode::CodePageText& target) = 0;

    // Asks the question in a modal box captioned "信息：" with the two buttons kContinueCaption and
    // kCancelCaption, the cancel button the default; gives true only when the user continues.
    // Esc, the close box, or a box that cannot be shown give false.
    virtual bool Confirm(std::string_view question) = 0;

    // The current user's desktop folder, looked up and never created; empty when the platform
    // names none.
    virtual std::filesystem::path DesktopFolder() const = 0;

    // `name` in the file system's spelling, every character kept: on Linux the bytes the
    // platform's file names use for it, on Windows UTF-16. Nothing is removed, replaced or
    // checked: separators and a NUL stay in (the writer refuses a NUL).
    virtual std::filesystem::path FileSystemName(const gcode::CodePageText& name) const = 0;

    // Closes the window, and with it the program, without a question. The window outlives the
    // call; the form does nothing after it.
    virtual void Close() = 0;
};

}  // namespace form
