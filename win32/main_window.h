// The program's window on Windows: the form's controls at their places, in the Kai font, scaled
// to the screen, as a view of form::Form, which decides everything; this class only shows.
//
// The window is of a dialog class (DefDlgProc behind it), so the default button's frame, the
// focus that comes back after a dialog and the standard keys of its controls behave as Windows
// users know them. Its message loop hands every key to HandleKey first, then to
// IsDialogMessage. Example: after start-up the focus is in 编辑框长 and 按钮1 is the default
// button; typing 100, Tab, 60, Tab, 1 and Enter fills 编辑框G代码 with the 237-byte program
// and makes 按钮2 the default button; Esc then closes the window and ends the loop.
//
// F5 anywhere in the window, and the entry "刀路预览(&P)" at the end of the G-code box's context
// menu, bring the toolpath preview (PreviewWindow) to the front; F5 again while it is active
// hides it.
//
// A program file comes into the G-code box as form::Form::Open rules, from Ctrl+O in the window
// or its preview (the system's open dialog, program files first, then every file), from a file
// dropped on the window, or from OpenFile (the file named on the command line). The preview's
// title names the file opened.
#pragma once

#include <windows.h>
// shellapi.h builds on windows.h.
#include <shellapi.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "form/controls.h"
#include "form/form.h"
#include "form/window.h"
#include "win32/kai_font.h"
#include "win32/preview_window.h"

namespace win32 {

class MainWindow final : public form::Window {
  public:
    // Creates the window hidden, with every control and its first text, and starts the form:
    // the focus in 编辑框长, 按钮1 the default button. `state` must outlive the window.
    explicit MainWindow(form::ProgramState& state);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    // Null when the window could not be made.
    HWND Handle() const { return window_; }

    // Shows the window, its frame centred on the primary monitor's work area.
    void Show();

    // Opens a program file into the G-code box, as form::Form::Open does; true when it is there.
    bool OpenFile(const std::filesystem::path& path);

    // Tab, Shift+Tab, Enter and Esc pressed in the window, as the form rules, and F5 and Ctrl+O
    // in the window or its preview; true when `message` has been dealt with and must go nowhere
    // else.
    bool HandleKey(const MSG& message);

    // form::Window
    gcode::CodePageText ReadBox(form::Control box) const override;
    void ReplaceBox(form::Control box, const gcode::CodePageText& text) override;
    void MoveFocus(form::Control control) override;
    void SetDefaultButton(form::Control button) override;
    void PressButton(form::Control button) override;
    void ShowMessage(const form::Message& message) override;
    bool AskText(std::string_view title, std::string_view initial,
                 gcode::CodePageText& target) override;
    bool Confirm(std::string_view question) override;
    std::filesystem::path DesktopFolder() const override;
    std::filesystem::path FileSystemName(const gcode::CodePageText& name) const override;
    void Close() override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Places every control and sets the font for the screen's dots per inch.
    void Lay(UINT dpi);
    HWND Find(form::Control control) const;
    // Shows the preview (made the first time), or hides it when it is active.
    void TogglePreview();
    static LRESULT CALLBACK ProgramBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR self);
    void ShowProgramBoxMenu(LPARAM at);
    // The open dialog; the file chosen is opened.
    void ChooseFile();
    void OpenDroppedFile(HDROP drop);
    // The G-code box or the tool diameter box changed, typed in or set by the program.
    void BoxChanged();
    std::optional<form::Control> ControlOf(HWND child) const;

    form::Form form_;
    HWND window_ = nullptr;
    // By row of form::kControls: the control, and the white frame a parameter box sits in.
    std::array<HWND, form::kControls.size()> children_{};
    std::array<HWND, form::kControls.size()> boxFrames_{};
    std::unique_ptr<KaiFont> font_;
    std::unique_ptr<PreviewWindow> preview_;
};

}  // namespace win32
