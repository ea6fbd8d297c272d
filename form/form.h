// Everything the window decides, without a toolkit: what Tab, Shift+Tab, Enter and Esc do
// before the focused control sees them, which button is the default one, and the two roads
// behind the buttons (generate the program into the G-code box; save that box's text as a file
// on the desktop). A window implements form::Window and hands its key presses and button
// presses to a Form; the Form answers through the Window.
//
// Takes the window and the program-wide state by reference (both must outlive it); keeps
// nothing else but which button it made the default and a fingerprint of the program box as
// the last generate, open or save left it, which tells a hand edit. Never throws except
// std::bad_alloc.
//
// Example, from start-up, with 100, 60 and 1 typed into the first three boxes and 6 into the
// tool box (a window whose desktop folder is /home/op/桌面):
//   Start()                                    -> default GenerateButton, focus in LengthBox
//   HandleWindowKey(Tab, {}, LengthBox)        -> Taken; focus in WidthBox
//   HandleWindowKey(Enter, {}, WidthBox)       -> Taken; GenerateButton pressed: Generate()
//                                                 puts the 237-byte "O2017\r\n...M30\r\n%"
//                                                 into the program box; default SaveButton
//   HandleWindowKey(Enter, {}, ProgramBox)     -> PassedOn: the box breaks the line itself
//   HandleWindowKey(Enter, {}, GenerateButton) -> Taken; SaveButton pressed: Save() asks
//                                                 "请输入文件名" proposing "G代码"; accepted,
//                                                 /home/op/桌面/G代码.txt holds the box's bytes
//   Open("/home/op/part.nc")                   -> the box holds part.nc's program; no question,
//                                                 as nothing was typed since the save
//   HandleWindowKey(Escape, {}, DepthBox)      -> Taken; the window closed
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "form/controls.h"
#include "form/window.h"
#include "gcode/text/text.h"

namespace form {

// What lives from start-up to shut-down besides the window.
struct ProgramState {
    gcode::CodePageText
        saveFileName;  // the name typed for saving; empty whenever no save is running
};

// The keys the window sees before the focused control; a window passes every other key on.
enum class Key { Tab, Enter, Escape };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class KeyOutcome {
    Taken,     // the window acted on the key; the focused control must not see it
    PassedOn,  // the focused control handles the key as usual
};

// The name dialog's question and the name it proposes (UTF-8).
inline constexpr std::string_view kFileNameQuestion = "请输入文件名";
inline constexpr std::string_view kProposedFileName = "G代码";
// Added to the typed name; the same bytes in UTF-8 and in CodePageText.
inline constexpr std::string_view kFileNameEnding = ".txt";
// Asked before a file replaces a program edited by hand (UTF-8).
inline constexpr std::string_view kReplaceEditedQuestion =
    "G代码框里的程序改过，还没有保存。打开文件会替换它，要继续吗？";

class Form {
  public:
    Form(Window& window, ProgramState& state);

    // The first state, once the window has all its controls with their first texts: the default
    // button follows the program box (GenerateButton while it is empty) and the focus goes to
    // the length box.
    void Start();

    // A key pressed while `focused` has the focus. Tab and Shift+Tab move the focus along
    // kFocusCycle (Tab never reaches a box as a character). Enter presses the default button
    // (Window::PressButton), whichever control has the focus, except in the program box, where
    // it breaks the line.
    // Esc closes the window. Any of them held with Ctrl or Alt, or with Shift other than
    // Shift+Tab, is passed on.
    KeyOutcome HandleWindowKey(Key key, Modifiers modifiers, Control focused);

    // GenerateButton pressed (a click, Space, or Enter through the default role). Reads the six
    // parameter boxes and generates the program: missing input shows "请填全信息！", too many
    // passes the message that names the limit, and both leave the program box as it is;
    // otherwise the program replaces the box's text. Then the default button follows the box.
    void Generate();

    // SaveButton pressed. An empty program box shows "未生成G代码！". Otherwise asks for a name
    // (kFileNameQuestion, proposing kProposedFileName); a cancelled dialog or an empty name ends
    // quietly; else the box's text is written whole to SavePath(desktop, name + ".txt") and any
    // failure shows "保存失败：" with that path. Then the default button follows the box.
    void Save();

    // A file to open into the program box (chosen in a dialog, dropped on the window, or named
    // on the command line). The file is read by opening::ReadProgramFile; one it refuses shows
    // the reason with the path, and the box keeps its text. When the box was edited by hand
    // since the last Generate, Open or Save put or wrote its text, the view asks
    // kReplaceEditedQuestion first, and the box stays as it is unless the user continues.
    // Then the default button follows the box. Gives whether the file's program is now in the
    // box.
    bool Open(const std::filesystem::path& path);

    // The file whose program the last Open put into the box; empty at start-up and after a
    // Generate replaced it. A window names it in the preview's title.
    const std::filesystem::path& OpenFile() const { return openFile_; }

    // Whether the program box holds something other than the last Generate, Open or Save put
    // into it or wrote from it (at start-up, other than empty).
    bool EditedByHand() const;

    // The button Enter presses now: the one the last Start(), Generate() or Save() made the
    // default. Typing into the program box changes nothing until one of them runs again.
    Control DefaultButton() const { return defaultButton_; }

  private:
    // What identifies a program text well enough to tell an edit: its length and a hash, so
    // that a 100 MB program is not kept twice.
    struct Fingerprint {
        std::size_t length = 0;
        std::size_t hash = 0;
        friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
    };
    static Fingerprint FingerprintOf(std::string_view text);

    // The default button follows the box: Generate while it is empty, Save once it holds
    // anything. Given the box's text where the caller has it, so that a 100 MB program is not
    // read back out of the box again.
    void UpdateDefaultButton();
    void UpdateDefaultButton(std::string_view boxText);

    Window& window_;
    ProgramState& state_;
    Control defaultButton_ = Control::GenerateButton;
    Fingerprint unedited_ = FingerprintOf("");
    std::filesystem::path openFile_;
};

// The file a save writes: `fileName` in `desktop`, joined as text, so that a name that starts
// with a separator stays below the desktop; the bare file name when there is no desktop.
//   SavePath("/home/op/桌面", "G代码.txt")  -> "/home/op/桌面/G代码.txt"
//   SavePath("/home/op/桌面/", "a.txt")     -> "/home/op/桌面/a.txt"
//   SavePath("/home/op/桌面", "/sub/a.txt") -> "/home/op/桌面//sub/a.txt"
//   SavePath("", "a.txt")                   -> "a.txt" (the current folder)
std::filesystem::path SavePath(const std::filesystem::path& desktop,
                               const std::filesystem::path& fileName);

}  // namespace form
