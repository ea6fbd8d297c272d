// The toolpath preview: a window of its own, not modal, beside the main window (or over its
// parameter column where the screen is too narrow), that shows the program in the G-code box as
// the box holds it now, so that the operator sees what it will cut before it reaches the
// machine. It reads the box with ReadToolpath, the same reading for generated and hand-edited
// text, and draws nothing the reader did not give.
//
// It shows the top view (the part's rectangle from the length, width and tool diameter boxes,
// the tool-centre path of every pass coloured by depth, rapids dashed, the start and the
// direction of travel), the side view of depth along the path, the figures an operator checks,
// and the lines the reader could not understand; a click on one of those puts the G-code box's
// caret at the start of that line and gives the box the focus.
//
// It follows the box: every change of the box or of those three parameter boxes re-reads the
// box once typing pauses, while the preview is shown. It never changes the main window's text,
// its button roles or its keys.
//
// For the 100 × 60 rectangle in two passes of 0.5 mm with a 6 mm tool at F200 it says:
//   下刀次数：2
//   最深：Z-1 mm
//   X 范围：0 至 106 mm
//   Y 范围：0 至 66 mm
//   Z 范围：-1 至 15 mm
//   切削长度：694 mm
//   快速移动：21 mm
//   切削时间：3 分 28 秒（不含快速移动）
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <span>

#include "gcode/toolpath.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace app {

class ToolpathTopView;
class ToolpathSideView;
class DepthLegend;

// The parameter boxes that place the part: it is L × W, half the tool diameter inside the path.
struct PartBoxes {
    const QLineEdit* length = nullptr;
    const QLineEdit* width = nullptr;
    const QLineEdit* toolDiameter = nullptr;
};

class ToolpathPreview : public QWidget {
    Q_OBJECT

  public:
    // A window owned by `owner`, which it closes with; hidden until shown.
    ToolpathPreview(QPlainTextEdit& programBox, PartBoxes partBoxes, QWidget& owner);

    // Closes the preview when it is the active window; otherwise shows it (read afresh when it
    // was hidden), restored if minimised, in front and active.
    void Toggle();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ReadProgramBox();
    void ListProblems(std::span<const gcode::Problem> problems);
    void GoToLine(std::size_t line);

    QPlainTextEdit& programBox_;
    PartBoxes partBoxes_;
    QTimer readingDelay_;
    bool placed_ = false;
    ToolpathTopView* topView_ = nullptr;
    ToolpathSideView* sideView_ = nullptr;
    DepthLegend* legend_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* problemsTitle_ = nullptr;
    QListWidget* problems_ = nullptr;
};

// Gives `window` its preview: F5 anywhere in the window, and the entry "刀路预览(&P)" added at
// the end of the G-code box's standard context menu, bring it to the front (F5 or Esc in the
// preview closes it again). The preview is made the first time it is asked for. It first
// appears where PlacePreview puts it, and keeps the place and size the user gives it after.
void AddToolpathPreview(QWidget& window, QPlainTextEdit& programBox, PartBoxes partBoxes);

}  // namespace app
