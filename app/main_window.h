// The program's one window on Qt: the form's controls built from form::kControls, and the
// form::Window through which form::Form reads and changes them, so that the keys, the default
// button and the generate and save roads are the form's and this class is only the glue.
//
// It takes the program-wide state, keeps it by reference (the state must outlive the window)
// and is driven by the user's keys and clicks alone. Example: with 长 100, 宽 60 and 高 1 typed,
// 刀直径 changed to 6 and the other two proposals kept, Enter in the length box puts the
// 237-byte program "O2017\r\n...G01 Z-0.5\r\nG01 X0 Y66\r\n...M30\r\n%" into the G-code box and
// makes 按钮2 the default button, so that the next Enter asks for a file name.
#pragma once

#include <QWidget>
#include <array>

#include "form/form.h"
#include "gcode/text/text.h"

namespace app {

using ProgramState = form::ProgramState;

class MainWindow : public QWidget, private form::Window {
    Q_OBJECT

  public:
    // Builds the window hidden, with every control, 按钮1 as the default button and the focus
    // in the length box.
    explicit MainWindow(ProgramState& state);

    // Shows the window with no title, its frame centred on the whole primary screen.
    void ShowCentred();

    // The G-code box's text with CR LF line ends.
    gcode::CodePageText ProgramText() const;

    // Opens a program file into the G-code box by form::Form::Open, as Ctrl+O (through the file
    // dialog), a file dropped on the window and the command line do; whether it was opened.
    bool OpenFile(const std::filesystem::path& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QWidget* Widget(form::Control control) const;
    // Ctrl+O: the file dialog, in the folder of the last file opened.
    void ChooseFile();
    // A drag of a file onto the window or its G-code box: accepted, and on the drop opened.
    bool TakeFileDrag(QEvent* event);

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

    // The nine controls the form addresses, by form::Control.
    std::array<QWidget*, form::kControlCount> controls_{};
    form::Form form_;
};

}  // namespace app
