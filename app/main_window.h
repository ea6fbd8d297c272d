// The program's one window: six parameter boxes, the G-code box, the generate and save buttons,
// and the keyboard rules that make Enter always start the step that comes next.
//
// It takes the program-wide state, keeps it by reference (the state must outlive the window)
// and is driven by the user's keys and clicks alone: the handlers behind 按钮1 and 按钮2 are
// its own. Example: with 长 100, 宽 60 and 高 1 typed, 刀直径 changed to 6 and the other two
// proposals kept, Enter in the length box puts the 237-byte program
// "O2017\r\n...G01 Z-0.5\r\nG01 X0 Y66\r\n...M30\r\n%" into the G-code box and makes 按钮2
// the default button, so that the next Enter asks for a file name.
#pragma once

#include <QWidget>
#include <array>

#include "gcode/text.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

// What lives from start-up to shut-down besides the window.
struct ProgramState {
    gcode::Text saveFileName;  // the name typed for saving, empty between saves
};

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // Builds the window hidden, with every control, 按钮1 as the default button and the focus
    // in the length box.
    explicit MainWindow(ProgramState& state);

    // Shows the window with no title, its frame centred on the whole primary screen.
    void ShowCentred();

    // The G-code box's text with CR LF line ends.
    gcode::Text ReadProgramBox() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Gives the buttons their first roles and puts the focus into the length box.
    void OnMainWindowCreated();
    // 按钮1: generates the program from the six boxes into the G-code box.
    void OnGenerateClicked();
    // 按钮2: asks for a name and saves the G-code box as that name plus ".txt" on the desktop.
    void OnSaveClicked();
    // 按钮1 is the default button while the G-code box is empty, 按钮2 otherwise.
    void UpdateButtonRoles();
    // Replaces the G-code box's text and shows it from the top.
    void ReplaceProgramBox(const gcode::Text& text);
    void MoveFocus(int step);

    ProgramState& state_;
    std::array<QLineEdit*, 6> parameterBoxes_{};
    QPlainTextEdit* programBox_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    // Tab and Shift+Tab run around this cycle: the six boxes, the G-code box, the buttons.
    std::array<QWidget*, 9> focusCycle_{};
};

}  // namespace app
