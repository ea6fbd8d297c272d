// The toolpath preview on Windows: a window of its own, owned by the main window (it stays in
// front of it and goes with it), that shows the program in the G-code box as the box holds it
// now, drawn by the scene module and painted with GDI+. It decides nothing of what is drawn.
//
// From the top: the top view, taking most of the window; the side view of depth along the
// path, as wide; the legend of the colours; the figures in three columns, worded as
// gcode::FigureLines words them, and the part's size; one line saying whether the reader found
// lines it could not understand and, only when it did, their list, which grows with them up to
// eight rows. A click on a problem puts the G-code box's caret at the start of that line and
// gives the box the focus.
//
// In the top view the wheel zooms about the cursor, a drag with the left button pans, a
// double-click fits the drawing again, and the cursor's X and Y in mm show while it is over the
// view. The preview follows the G-code box and the tool diameter box: a change re-reads the
// program once typing pauses, while the preview is shown. The reading runs on a thread of its
// own (scene::BackgroundReader), the newest text winning; the problems line says how far it has
// come, and the result is posted to the window's thread. F5 or Esc in the preview, or its close
// box, hide it.
//
// Picture and lines point at each other: a click within 5 pixels of a move selects its line in
// the G-code box, scrolls it into sight and gives the box the focus; the moves of the caret's
// line are drawn highlighted, in the top view and over the side view's profile, with the tool
// at the end of the move; ← → Home End in the preview
// step to the previous, next, first and last move and take the caret with them; the line under
// the side view says the move (scene::DescribeMove).
//
// Example: with the 100 × 60 program of two passes in the G-code box and 6 in the tool diameter
// box, Toggle() shows "刀路预览" beside the form, the part as a 100 × 60 rectangle inside the
// red path and the line "问题：无"; a second Toggle() while it is active hides it again.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scene/background_reader.h"
#include "scene/move_index.h"
#include "scene/picture.h"
#include "scene/toolpath_scene.h"
#include "scene/view_transform.h"
#include "win32/kai_font.h"

namespace Gdiplus {
class Font;
}

namespace win32 {

class PreviewWindow {
  public:
    // Made hidden; reads the two boxes, never changes the tool diameter box.
    PreviewWindow(HWND owner, HWND programBox, HWND toolDiameterBox);
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;
    ~PreviewWindow();

    HWND Handle() const { return window_; }

    // Hides the preview when it is the active window; otherwise shows it (read afresh when it
    // was hidden), restored if minimised, in front and active. The first time, `controls` (the
    // form's boxes and buttons on the screen) decides where it goes.
    void Toggle(const RECT& controls);

    // The G-code box or the tool diameter box changed.
    void BoxChanged();

    // The caret in the G-code box may have moved: the highlight follows its line.
    void FollowCaret();

    // Names the file whose program the box holds in the title ("刀路预览 - part.nc"); an empty
    // path leaves the title "刀路预览".
    void NameFile(const std::filesystem::path& file);

    // F5, Esc, ← → Home End pressed in the preview; true when `message` has been dealt with.
    bool HandleKey(const MSG& message);

  private:
    enum class Pane { Top, Side, Legend };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPaneMessage(Pane pane, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnTopViewMouse(UINT message, WPARAM wParam, scene::Vec at);

    void SetFonts(UINT dpi);
    // Hands the box's text to the reading thread.
    void Redraw();
    void ShowProgress();
    // The reading posted by the reading thread, shown.
    void Show(scene::SharedReading reading);
    void ClickAt(scene::Vec pixel);
    void Step(scene::Step step);
    // The caret at the start of `line` in the G-code box, in sight.
    void PutCaret(std::size_t line, bool selectLine);
    // Highlights the move chosen, of `line`, and says it under the side view.
    void ShowMove(std::size_t line);
    std::size_t CaretLine() const;
    void ShowFigures(const std::vector<std::wstring>& lines);
    void ListProblems(const std::vector<std::pair<std::size_t, std::wstring>>& problems,
                      std::size_t total);
    void Lay();
    // The tool table chosen (remembered in the registry) as the reader takes it, or none
    // with the reason shown; the menu of the button that chooses it.
    gcode::ToolTable LoadToolTable();
    void ChooseToolTable();
    void GoToLine(std::size_t line);
    void Hide();
    scene::Size SizeOf(HWND pane) const;
    scene::ViewTransform Transform() const;
    scene::Picture PictureOf(Pane pane) const;
    void Repaint(HWND pane) const;

    HWND owner_;
    HWND programBox_;
    HWND toolDiameterBox_;
    HWND window_ = nullptr;
    HWND topView_ = nullptr;
    HWND sideView_ = nullptr;
    HWND legend_ = nullptr;
    HWND figures_[3] = {};
    HWND moveLine_ = nullptr;
    int figureRows_ = 3;  // the lines in the fullest column
    HWND problemsLine_ = nullptr;
    HWND toolTableButton_ = nullptr;
    HWND toolTableLine_ = nullptr;  // why the chosen tool table is not used, when it is not
    HWND problems_ = nullptr;
    bool placed_ = false;
    std::unique_ptr<KaiFont> font_;
    std::unique_ptr<Gdiplus::Font> pictureFont_;

    scene::SharedReading reading_;
    const scene::ToolpathScene* scene_ = nullptr;  // reading_'s, while it has moves to draw
    std::string hint_;
    scene::ViewState state_;
    std::optional<scene::Vec> dragFrom_;
    std::optional<scene::Vec> pressedAt_;
    std::optional<scene::Vec> cursor_;
    std::optional<std::size_t> move_;  // the move chosen, by click, step or caret
    std::vector<gcode::Move> highlight_;
    double highlightFrom_ = 0;  // how far along the profile the highlight begins
    std::size_t caretLine_ = 0;

    // What the reading thread posts, taken on the window's thread.
    std::mutex postedMutex_;
    scene::SharedReading posted_;
    // Last: stopped and joined before anything it posts to goes.
    std::unique_ptr<scene::BackgroundReader> reader_;
};

}  // namespace win32
