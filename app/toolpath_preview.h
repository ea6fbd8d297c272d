// The toolpath preview: a window of its own, not modal, beside the main window (or over its
// G-code box where the screen has no room beside it, see PlacePreview), that shows the program
// in the G-code box as the box holds it now, so that the operator sees what it will cut before
// it reaches the machine. It reads the box with ReadToolpath, the same reading for generated
// and hand-edited text, and draws nothing the reader did not give but the tool's width, which
// it takes from the tool diameter box as the generator reads it (whole millimetres).
//
// From the top: the top view (scene::TopViewPicture), taking most of the window; the side view
// of depth along the path, as wide; the legend of the colours; the figures, worded as
// FigureLines words them, and the part's size; then one line saying whether the reader found
// lines it could not understand, and, only when it did, their list, which grows with them. A
// click on a problem puts the G-code box's caret at the start of that line and gives the box
// the focus.
//
// Picture and text point at each other: a click on the path (within 5 pixels of a move)
// selects the line that made the move in the G-code box, scrolls it into sight and gives the
// box the focus; the caret's line is drawn highlighted in the top view with the tool at the
// end of its move; ←, →, Home and End step to the previous, next, first and last move and
// take the caret with them; the line under the pictures says the move (scene::DescribeMove).
//
// The button "刀具表…" beside the problems line chooses the tool table the program is read with
// (a LinuxCNC .tbl file, gcode::ParseToolTable) or none; the choice is remembered (QSettings)
// for every later preview. The file is read again for each reading, so that a table edited
// since is taken; where it cannot be read, a line says why and the program is read without
// one.
//
// It follows the box: every change of the G-code box or of the tool diameter box re-reads the
// program once typing pauses, while the preview is shown. The reading runs on a thread of its
// own (scene::BackgroundReader), the newest text winning; meanwhile the last picture stays and
// the line above the problems says how far the reading has come. It never changes the main
// window's text, its button roles or its keys.
//
// For the 100 × 60 rectangle in two passes of 0.5 mm with a 6 mm tool at F200 the figures read
//   下刀次数：2         Z 范围：-1 至 15 mm   快移时间：0.6 秒
//   最深 Z：-1 mm       进给长度：694 mm      加工时间：3 分 28.8 秒
//   X 范围：0 至 106 mm 快移长度：21 mm       机床：默认（快移 5000 mm/min，加速度 500 mm/s²）
//   Y 范围：0 至 66 mm  进给时间：3.47 分钟   刀具表：未给出（刀长、刀径都按 0）
//                                             零件：100 × 60 mm
// and the line under them "问题：无".
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "form/form.h"
#include "gcode/reader/toolpath.h"
#include "scene/background_reader.h"
#include "scene/geometry.h"
#include "scene/move_index.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace app {

class ToolpathTopView;
class ToolpathSideView;
class ColourLegend;

class ToolpathPreview : public QWidget {
    Q_OBJECT

  public:
    // A window owned by `owner`, which it closes with; hidden until shown.
    // Its title names the form's open file.
    ToolpathPreview(QPlainTextEdit& programBox, const QLineEdit& toolDiameterBox,
                    const form::Form& form, QWidget& owner);

    // Closes the preview when it is the active window; otherwise shows it (read afresh when it
    // was hidden), restored if minimised, in front and active.
    void Toggle();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Hands the box's text to the reader, with the tool table chosen.
    void Redraw();
    // The tool table file chosen: remembered, and the program read again with it; an empty
    // path for none.
    void UseToolTable(const QString& path);
    void ChooseToolTable();
    // The chosen table as the reader takes it, or none with the reason shown.
    gcode::ToolTable LoadToolTable();
    void Show(scene::SharedReading reading);
    void ShowProgress();
    void ShowFigures(const QStringList& lines);
    void ListProblems(std::span<const gcode::Problem> problems);
    // The caret at the start of the line, the box focused: for a problem.
    void GoToLine(std::size_t line);
    // The line selected and scrolled into sight, the box focused: for a click on the path.
    void SelectLine(std::size_t line);
    void ClickAt(scene::Vec pixel);
    void Step(scene::Step step);
    // The caret moved: its line's moves highlighted, the move said.
    void FollowCaret();
    void ShowMove(std::size_t line);

    QPlainTextEdit& programBox_;
    const QLineEdit& toolDiameterBox_;
    const form::Form& form_;
    QTimer readingDelay_;
    QTimer progressTimer_;
    scene::SharedReading reading_;
    std::optional<std::size_t> move_;  // stepped to or clicked; in the caret's line
    bool placed_ = false;
    ToolpathTopView* topView_ = nullptr;
    ToolpathSideView* sideView_ = nullptr;
    ColourLegend* legend_ = nullptr;
    QWidget* figures_ = nullptr;
    QLabel* moveLine_ = nullptr;
    QLabel* problemsLine_ = nullptr;
    QLabel* toolTableLine_ = nullptr;
    QListWidget* problems_ = nullptr;
    // Last: stopped and joined before anything a posted reading reaches goes.
    std::unique_ptr<scene::BackgroundReader> reader_;
};

// Gives `window` its preview: F5 anywhere in the window, and the entry "刀路预览(&P)" added at
// the end of the G-code box's standard context menu, bring it to the front (F5 or Esc in the
// preview closes it again). The preview is made the first time it is asked for. It first
// appears where PlacePreview puts it, clear of the window's line edits and buttons, and keeps
// the place and size the user gives it after.
void AddToolpathPreview(QWidget& window, QPlainTextEdit& programBox,
                        const QLineEdit& toolDiameterBox, const form::Form& form);

}  // namespace app
