/*
 * Shows a G-code program as a preview: a top view, a side view and a legend painted with GDI+,
 * figure columns, the chosen move's description, a problem list and a tool table chooser. Redraw
 * hands the program box's text, the tool diameter and the tool table to a BackgroundReader. Its
 * thread posts kReadingPosted, and Show installs the reading on the window's thread. The program
 * box's caret and the chosen move follow each other through FollowCaret, ClickAt, Step and
 * PutCaret. Lay places every child from the bottom up whenever sizes, fonts or the visible bands
 * change.
 */
#include "win32/preview_window.h"

// gdiplus.h builds on windows.h.
#include <gdiplus.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "form/dialog_texts.h"
#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/chosen_tool_table.h"
#include "scene/panel_texts.h"
#include "scene/preview_layout.h"
#include "scene/preview_placement.h"
#include "scene/side_view.h"
#include "scene/top_view.h"
#include "win32/dpi.h"
#include "win32/open_file_dialog.h"
#include "win32/picture_painter.h"
#include "win32/window_class.h"
#include "win32/window_object.h"
#include "win32/window_placement.h"
#include "win32/window_text.h"
#include "winapi/wide_text.h"

namespace win32 {

namespace {

// The frame's class and the class shared by the three picture panes; PaneProcedure tells the panes
// apart by their handles.
constexpr wchar_t kWindowClass[] = L"contour-gcode-preview";
constexpr wchar_t kPaneClass[] = L"contour-gcode-picture";
// Control ids, which come back in WM_COMMAND's low word to tell the button's click from the list's
// notifications.
constexpr int kProblemListId = 10;
constexpr int kToolTableButtonId = 11;
// Where the chosen tool table is remembered: HKEY_CURRENT_USER\Software\contour-gcode.
constexpr wchar_t kSettingsKey[] = L"Software\\contour-gcode";
// The value holding the full path of the chosen tool table; choosing no table stores an empty
// string.
constexpr wchar_t kToolTableValue[] = L"ToolTable";
constexpr int kToolTableButtonWidth = 100;
// Two timers on the frame: kReadingTimer delays a reading after the boxes change, and
// kProgressTimer refreshes the progress text until the reader reports none.
constexpr UINT_PTR kReadingTimer = 1;
constexpr UINT_PTR kProgressTimer = 2;
// Posted by the reading thread: a reading waits in posted_.
constexpr UINT kReadingPosted = WM_APP + 1;

// Sizes at 96 dots per inch.
constexpr SIZE kPreferredSize{scene::kPreferredPreviewWidth, scene::kPreferredPreviewHeight};
// Used both when placing the window the first time and as the tracking minimum in
// WM_GETMINMAXINFO, scaled to the window's dpi each time.
constexpr SIZE kMinimumSize{400, 400};
// The number of figure columns, as a size for indexing figures_ and splitting the lines among
// them.
constexpr auto kFigureColumns = static_cast<std::size_t>(scene::kFigureColumns);

// The tool's diameter as the generator reads its box: whole millimetres; none unless positive.
std::optional<double> ToolDiameter(HWND box) {
    // The box's text goes through gcode::WholeMillimetres, so a box reading zero or a negative
    // number gives no diameter.
    const auto diameter =
        static_cast<double>(gcode::WholeMillimetres(winapi::WideToText(WindowText(box))));
    if (diameter <= 0) return std::nullopt;
    return diameter;
}

// The pictures are made and painted in pixels of 96 dots per inch, scaled as a whole to the
// window's: lines, texts and the room kept for them grow together, as they do in the Qt window.
double PictureScale(HWND window) {
    // For example, 144 dpi gives 1.5, so a pane 300 pixels wide is 200 picture pixels wide.
    return ::GetDpiForWindow(window) / double{USER_DEFAULT_SCREEN_DPI};
}

// Maps a client pixel to picture pixels; at 144 dpi, (90, 30) becomes (60, 20).
scene::Vec PicturePoint(HWND window, POINT at) {
    const double scale = PictureScale(window);
    return {at.x / scale, at.y / scale};
}

// Asks for the size first, then reads into a buffer of that size; a missing key or value, or any
// failure, gives an empty path.
std::wstring RememberedToolTable() {
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kToolTableValue, RRF_RT_REG_SZ, nullptr,
                       nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // The reported byte count includes the terminator, and one more character is added so a
    // terminator always fits.
    std::wstring path(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kToolTableValue, RRF_RT_REG_SZ, nullptr,
                       path.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // The buffer may be longer than the value, so the string is cut at its first terminator.
    path.resize(path.find(L'\0'));
    return path;
}

// A REG_SZ size counts bytes including the terminator, hence size + 1 characters.
void RememberToolTable(const std::wstring& path) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kToolTableValue, REG_SZ, path.c_str(),
                      static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

// Passes this as the creation parameter of the frame and of every child, so Procedure and
// PaneProcedure can find the object. If the frame cannot be made, it returns with every child
// handle left empty.
PreviewWindow::PreviewWindow(HWND owner, HWND programBox, HWND toolDiameterBox)
    : owner_(owner), programBox_(programBox), toolDiameterBox_(toolDiameterBox) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kWindowClass, Procedure, WindowKind::Frame);
    RegisterWindowClass(kPaneClass, PaneProcedure, WindowKind::Pane);
    window_ = ::CreateWindowExW(0, kWindowClass,
                                winapi::Utf8ToWideReplacing(scene::PreviewTitle("")).c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, this);
    if (window_ == nullptr) return;
    // Children start with no size, because Lay places them; the id travels in the HMENU argument,
    // as Windows expects for child controls.
    const auto child = [&](const wchar_t* className, DWORD style, DWORD exStyle, int id = 0) {
        return ::CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                 window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance, this);
    };
    topView_ = child(kPaneClass, 0, 0);
    sideView_ = child(kPaneClass, 0, 0);
    legend_ = child(kPaneClass, 0, 0);
    // Each column is a plain static text; ShowFigures fills them with lines joined by CR LF.
    for (HWND& column : figures_) column = child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
    moveLine_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
    problemsLine_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
    toolTableButton_ = child(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, kToolTableButtonId);
    ::SetWindowTextW(toolTableButton_,
                     winapi::Utf8ToWideReplacing(scene::kToolTableButton).c_str());
    // Hidden until a remembered tool table cannot be read. LoadToolTable shows it and lays the
    // window out again.
    toolTableLine_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
    ::ShowWindow(toolTableLine_, SW_HIDE);
    // LBS_NOTIFY makes the list send LBN_SELCHANGE and LBN_DBLCLK, which OnMessage turns into
    // jumps to a line. The list stays hidden until a reading has problems.
    problems_ = child(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                      WS_EX_CLIENTEDGE, kProblemListId);
    ::ShowWindow(problems_, SW_HIDE);

    // The controls' font follows the window's dpi. The pictures' font is made at 96 dpi, because
    // painting scales each picture as a whole.
    SetFonts(::GetDpiForWindow(window_));
    pictureFont_ = GdiPlusFont(KaiFont(USER_DEFAULT_SCREEN_DPI, scene::kTextPixelHeight));
    // The callback stores only the latest reading under postedMutex_, so a newer one replaces any
    // reading the window has not yet taken. It then posts a message, and the window's thread takes
    // the reading in kReadingPosted.
    reader_ = std::make_unique<scene::BackgroundReader>([this](scene::SharedReading reading) {
        // On the reading thread: kept for the window's thread, which is told.
        {
            const std::lock_guard lock(postedMutex_);
            posted_ = std::move(reading);
        }
        ::PostMessageW(window_, kReadingPosted, 0, 0);
    });
}

// Each control is switched to the new font before font_ releases the old one; TRUE makes each
// control redraw with it.
void PreviewWindow::SetFonts(UINT dpi) {
    // The old font is deleted only once no control uses it any more.
    auto font = std::make_unique<KaiFont>(dpi, scene::kTextPixelHeight);
    for (HWND text : {figures_[0], figures_[1], figures_[2], moveLine_, problemsLine_,
                      toolTableButton_, toolTableLine_, problems_}) {
        ::SendMessageW(text, WM_SETFONT, font->Handle(), TRUE);
    }
    font_ = std::move(font);
}

// The reader is stopped before the window goes, so its thread can no longer post to a destroyed
// window or touch postedMutex_.
PreviewWindow::~PreviewWindow() {
    reader_.reset();  // the reading under way stopped, its thread joined: nothing posts any more
    if (::IsWindow(window_)) ::DestroyWindow(window_);
}

// A visible, active preview is hidden; otherwise it is shown. The first showing places it through
// scene::PlacePreview from the monitor's work area, the form, the controls' rectangle and the
// dpi-scaled preferred and minimum sizes.
void PreviewWindow::Toggle(const RECT& controls) {
    if (::IsWindowVisible(window_) && ::GetActiveWindow() == window_) {
        Hide();
        return;
    }
    if (!placed_) {
        const UINT dpi = ::GetDpiForWindow(window_);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT form{};
        ::GetWindowRect(owner_, &form);
        const auto screenRect = [](const RECT& r) -> scene::ScreenRect {
            return {r.left, r.top, r.right, r.bottom};
        };
        const scene::ScreenRect place =
            scene::PlacePreview(screenRect(monitor.rcWork), screenRect(form), screenRect(controls),
                                {Scaled(kPreferredSize.cx, dpi), Scaled(kPreferredSize.cy, dpi)},
                                {Scaled(kMinimumSize.cx, dpi), Scaled(kMinimumSize.cy, dpi)});
        Place(window_, {place.left, place.top, place.right, place.bottom});
        placed_ = true;
    }
    // While hidden, BoxChanged schedules nothing, so a preview that was hidden reads afresh; a
    // visible one keeps its reading.
    if (!::IsWindowVisible(window_)) Redraw();
    // Hidden, minimised or behind another window: the operator asked to see it.
    ::ShowWindow(window_, ::IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetFocus(topView_);
}

// SetTimer with the same id replaces the pending timer, so each change restarts the delay and a
// burst of typing ends in a single reading.
void PreviewWindow::BoxChanged() {
    // A restart: one reading after the last change.
    if (::IsWindowVisible(window_))
        ::SetTimer(window_, kReadingTimer, static_cast<UINT>(scene::kReadingDelayMs), nullptr);
}

// The file name's UTF-8 bytes are passed as a char view to build the title.
void PreviewWindow::NameFile(const std::filesystem::path& file) {
    const std::u8string name = file.filename().u8string();
    const std::string title =
        scene::PreviewTitle({reinterpret_cast<const char*>(name.data()), name.size()});
    ::SetWindowTextW(window_, winapi::Utf8ToWideReplacing(title).c_str());
}

// Returns true when the key was used, so the caller can skip it. Only key presses in this window
// or its children count. F5 and Escape hide the preview, and the arrow, Home and End keys step
// through the moves.
bool PreviewWindow::HandleKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
    if (message.wParam == VK_F5 || message.wParam == VK_ESCAPE) {
        Hide();
        return true;
    }
    // The problem list keeps its own arrows.
    if (message.hwnd == problems_) return false;
    switch (message.wParam) {
        case VK_LEFT:
            Step(scene::Step::Previous);
            return true;
        case VK_RIGHT:
            Step(scene::Step::Next);
            return true;
        case VK_HOME:
            Step(scene::Step::First);
            return true;
        case VK_END:
            Step(scene::Step::Last);
            return true;
        default:
            return false;
    }
}

// Dropping the reading timer keeps a hidden preview from starting a reading.
void PreviewWindow::Hide() {
    ::KillTimer(window_, kReadingTimer);
    ::ShowWindow(window_, SW_HIDE);
}

// Any pending delayed reading is dropped, since this one covers it. The text is copied from the
// box now, on the window's thread. Progress shows at once, then every kProgressIntervalMs until
// ShowProgress stops the timer.
void PreviewWindow::Redraw() {
    ::KillTimer(window_, kReadingTimer);
    // The conversion, a pass over the whole text, runs on the reading thread.
    reader_->Read([text = WindowText(programBox_)] { return winapi::WideToText(text); },
                  ToolDiameter(toolDiameterBox_), LoadToolTable());
    ShowProgress();
    ::SetTimer(window_, kProgressTimer, static_cast<UINT>(scene::kProgressIntervalMs), nullptr);
}

// Reads the remembered table on each reading, so a new choice applies at the next Redraw. The
// unread text says why the table could not be used; the window is laid out again only when that
// line appears or disappears, since it takes a band of its own.
gcode::ToolTable PreviewWindow::LoadToolTable() {
    scene::ChosenToolTable chosen =
        scene::ReadChosenToolTable(std::filesystem::path(RememberedToolTable()));
    const bool shown = (::GetWindowLongPtrW(toolTableLine_, GWL_STYLE) & WS_VISIBLE) != 0;
    ::SetWindowTextW(toolTableLine_, winapi::Utf8ToWideReplacing(chosen.unread).c_str());
    if (shown != !chosen.unread.empty()) {
        ::ShowWindow(toolTableLine_, chosen.unread.empty() ? SW_HIDE : SW_SHOWNA);
        Lay();
    }
    return std::move(chosen.tools);
}

// Opens a menu at the button's top right corner. TPM_RETURNCMD makes TrackPopupMenu return the
// chosen entry's id, or 0 when the menu is dismissed. Either choice is remembered and followed by
// a new reading, which loads the table.
void PreviewWindow::ChooseToolTable() {
    enum Entry : UINT_PTR { kChoose = 1, kNone = 2 };
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kChoose,
                  winapi::Utf8ToWideReplacing(scene::kChooseToolTable).c_str());
    ::AppendMenuW(menu, MF_STRING, kNone, winapi::Utf8ToWideReplacing(scene::kNoToolTable).c_str());
    RECT button{};
    ::GetWindowRect(toolTableButton_, &button);
    const auto entry = static_cast<UINT_PTR>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, button.right,
                         button.top, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (entry == kNone) {
        RememberToolTable(L"");
    } else if (entry == kChoose) {
        // In the folder of the table chosen last.
        const std::optional<std::filesystem::path> chosen =
            ChooseFileToOpen(window_, winapi::Utf8ToWideReplacing(scene::kChooseToolTable),
                             winapi::Utf8ToWideReplacing(scene::kToolTableFiles),
                             winapi::Utf8ToWideReplacing(scene::kToolTablePattern),
                             std::filesystem::path(RememberedToolTable()).parent_path());
        if (!chosen) return;  // cancelled
        RememberToolTable(chosen->native());
    } else {
        return;  // the menu closed without a choice
    }
    Redraw();
}

// The progress goes into the problems line, which Show then overwrites with the problems heading.
// When the reader reports no progress, the timer stops.
void PreviewWindow::ShowProgress() {
    const std::optional<scene::ReadingProgress> progress = reader_->Progress();
    if (!progress) {
        ::KillTimer(window_, kProgressTimer);
        return;
    }
    ::SetWindowTextW(problemsLine_,
                     winapi::Utf8ToWideReplacing(scene::ReadingProgressText(*progress)).c_str());
}

// Installs a reading on the window's thread: the scene, the view state, the hint, the figures and
// the problem list, then the layout. caretLine_ is reset to 0 so that FollowCaret treats the
// caret's line as new and picks a move from the new reading.
void PreviewWindow::Show(scene::SharedReading reading) {
    ::KillTimer(window_, kProgressTimer);
    // The previous scene lets scene::KeptView compare the old and new scenes when deciding the
    // zoom and pan to keep.
    const scene::ToolpathScene* before = scene_;
    reading_ = std::move(reading);
    move_.reset();
    std::vector<std::wstring> figures;
    std::vector<std::pair<std::size_t, std::wstring>> problems;
    std::size_t problemCount = 0;
    // An empty program leaves no scene: the top view shows the hint, and the zoom and pan go back
    // to their defaults.
    if (reading_->empty) {
        scene_ = nullptr;
        hint_ = scene::kEmptyProgramHint;
        state_ = {};
    } else {
        const gcode::Toolpath& toolpath = reading_->toolpath;
        state_ = scene::KeptView(state_, before, &reading_->scene);
        scene_ = &reading_->scene;
        // This hint shows only where the scene has no bounds, since PictureOf draws the top view
        // otherwise.
        hint_ = toolpath.moves.empty() ? scene::kNoMovesHint : "";
        for (const std::string& line : scene::PanelFigureLines(*scene_)) {
            figures.push_back(winapi::Utf8ToWideReplacing(line));
        }
        problemCount = toolpath.problems.size();
        // At most kMaxListedProblems items are listed; each keeps its program line for the jump,
        // and ListProblems adds a line counting the rest.
        for (std::size_t i = 0; i < std::min(problemCount, scene::kMaxListedProblems); ++i) {
            const gcode::Problem& problem = toolpath.problems[i];
            problems.emplace_back(problem.line, winapi::Utf8ToWideReplacing(scene::ProblemItem(
                                                    problem.line, problem.message)));
        }
    }
    ShowFigures(figures);
    ListProblems(problems, problemCount);
    Lay();
    caretLine_ = 0;
    FollowCaret();
    for (HWND pane : {topView_, sideView_, legend_}) Repaint(pane);
}

// EM_LINEFROMCHAR with -1 gives the zero-based line of the caret, or of the selection's start;
// adding 1 gives the program's one-based line number.
std::size_t PreviewWindow::CaretLine() const {
    // The box does not wrap its lines, so the box's lines are the program's.
    return static_cast<std::size_t>(
               ::SendMessageW(programBox_, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)) +
           1;
}

// Acts only when the caret changes lines. The chosen move is kept if it lies on the new line;
// otherwise the line's last move is chosen. On a line without moves, nothing is chosen and the
// move hint shows.
void PreviewWindow::FollowCaret() {
    if (!reading_) return;
    const std::size_t line = CaretLine();
    if (line == caretLine_) return;
    caretLine_ = line;
    if (move_ && reading_->toolpath.moves[*move_].line != line) move_.reset();
    if (!move_) {
        const std::span<const std::uint32_t> ofLine = reading_->index.MovesOfLine(line);
        if (!ofLine.empty()) move_ = ofLine.back();
    }
    ShowMove(line);
}

// With a line holding moves 7, 8 and 9 and move 8 chosen, highlight_ gets moves 7 and 8. The break
// relies on the line's move indices rising. highlightFrom_ places them along the side view's
// distance axis.
void PreviewWindow::ShowMove(std::size_t line) {
    highlight_.clear();
    if (!reading_ || !move_) {
        ::SetWindowTextW(moveLine_, winapi::Utf8ToWideReplacing(scene::kMoveHint).c_str());
    } else {
        // The line's moves up to the one chosen, the tool at its end.
        const std::vector<gcode::Move>& moves = reading_->toolpath.moves;
        const std::span<const std::uint32_t> ofLine = reading_->index.MovesOfLine(line);
        for (const std::uint32_t i : ofLine) {
            if (i > *move_) break;
            highlight_.push_back(moves[i]);
        }
        if (!highlight_.empty()) {
            highlightFrom_ = scene::DistanceBefore(reading_->scene, moves, ofLine.front());
        }
        ::SetWindowTextW(
            moveLine_,
            winapi::Utf8ToWideReplacing(
                scene::DescribeMove(moves[*move_], gcode::ModesOfMove(reading_->toolpath, *move_)))
                .c_str());
    }
    Repaint(topView_);
    Repaint(sideView_);
}

// The click's reach of kClickReach picture pixels becomes millimetres by dividing by the view's
// scale; for example, 8 pixels at 4 pixels per millimetre gives 2 mm. caretLine_ is set before the
// caret moves, so a later FollowCaret sees no change and keeps the clicked move.
void PreviewWindow::ClickAt(scene::Vec pixel) {
    if (!reading_ || !scene_) return;
    const scene::ViewTransform view = Transform();
    const std::optional<std::size_t> move = reading_->index.MoveNear(
        reading_->toolpath.moves, view.ToMillimetres(pixel), scene::kClickReach / view.scale);
    if (!move) return;
    move_ = move;
    const std::size_t line = reading_->toolpath.moves[*move].line;
    caretLine_ = line;
    ShowMove(line);
    PutCaret(line, true);
    ::SetForegroundWindow(owner_);
    ::SetFocus(programBox_);
}

// scene::Stepped picks the next move from the current one and the move count; if it gives none,
// nothing changes.
void PreviewWindow::Step(scene::Step step) {
    if (!reading_) return;
    move_ = scene::Stepped(move_, step, reading_->toolpath.moves.size());
    if (!move_) return;
    const std::size_t line = reading_->toolpath.moves[*move_].line;
    caretLine_ = line;
    ShowMove(line);
    PutCaret(line, false);  // the focus stays here, for the next step
}

void PreviewWindow::PutCaret(std::size_t line, bool selectLine) {
    const LRESULT start =
        ::SendMessageW(programBox_, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
    if (start < 0) return;
    const LRESULT length =
        ::SendMessageW(programBox_, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // Selected from its end back to its start: the caret stands at the line's start.
    ::SendMessageW(programBox_, EM_SETSEL, static_cast<WPARAM>(selectLine ? start + length : start),
                   start);
    ::SendMessageW(programBox_, EM_SCROLLCARET, 0, 0);
}

void PreviewWindow::ShowFigures(const std::vector<std::wstring>& lines) {
    const std::size_t perColumn = (lines.size() + kFigureColumns - 1) / kFigureColumns;
    if (perColumn > 0) figureRows_ = static_cast<int>(perColumn);
    for (std::size_t column = 0; column < kFigureColumns; ++column) {
        std::wstring text;
        for (std::size_t i = column * perColumn;
             i < std::min(lines.size(), (column + 1) * perColumn); ++i) {
            if (!text.empty()) text += L"\r\n";
            text += lines[i];
        }
        ::SetWindowTextW(figures_[column], text.c_str());
    }
}

// Drawing is suspended while the list is refilled. Each item's data is its program line, and the
// trailing count item gets 0, which the WM_COMMAND handler skips. The list is shown only when
// there are problems, and Lay reads that from its style.
void PreviewWindow::ListProblems(const std::vector<std::pair<std::size_t, std::wstring>>& problems,
                                 std::size_t total) {
    ::SetWindowTextW(problemsLine_,
                     winapi::Utf8ToWideReplacing(scene::ProblemsHeading(total)).c_str());
    ::SendMessageW(problems_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(problems_, LB_RESETCONTENT, 0, 0);
    for (const auto& [number, text] : problems) {
        const auto item =
            ::SendMessageW(problems_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(problems_, LB_SETITEMDATA, static_cast<WPARAM>(item),
                       static_cast<LPARAM>(number));
    }
    if (problems.size() < total) {
        const std::wstring more =
            winapi::Utf8ToWideReplacing(scene::MoreProblems(total - problems.size()));
        const auto item =
            ::SendMessageW(problems_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(more.c_str()));
        ::SendMessageW(problems_, LB_SETITEMDATA, static_cast<WPARAM>(item), 0);
    }
    ::SendMessageW(problems_, WM_SETREDRAW, TRUE, 0);
    ::ShowWindow(problems_, total > 0 ? SW_SHOWNA : SW_HIDE);
}

// Works upward from the client's bottom margin. Bands for the problem list (when shown), the
// problems line with the button, the tool table line (when shown), the figures, the legend, the
// move line and the side view are each taken from the bottom. The top view gets the rest from the
// top margin down.
void PreviewWindow::Lay() {
    RECT client{};
    ::GetClientRect(window_, &client);
    const UINT dpi = ::GetDpiForWindow(window_);
    const int margin = Scaled(scene::kPreviewMargin, dpi);
    const int spacing = Scaled(scene::kPreviewSpacing, dpi);
    const int width = client.right - 2 * margin;
    const int line = font_->LineHeight();
    int bottom = client.bottom - margin;
    // A band of the window's width, from `top` down.
    const auto band = [&](HWND child, int top, int height) {
        Place(child, {margin, top, margin + width, top + height});
    };
    // Its own style, not IsWindowVisible: the preview itself may still be hidden.
    if ((::GetWindowLongPtrW(problems_, GWL_STYLE) & WS_VISIBLE) != 0) {
        // Capped at kMaxProblemRows; for example, 3 rows 16 pixels high with 2-pixel edges give 16
        // × 3 + 4 = 52 pixels.
        const auto rows =
            std::min<LRESULT>(::SendMessageW(problems_, LB_GETCOUNT, 0, 0), scene::kMaxProblemRows);
        const auto rowHeight = ::SendMessageW(problems_, LB_GETITEMHEIGHT, 0, 0);
        const int height =
            static_cast<int>(rows * rowHeight) + 2 * ::GetSystemMetricsForDpi(SM_CYEDGE, dpi);
        bottom -= height;
        band(problems_, bottom, height);
        bottom -= spacing;
    }
    // The problems line, the tool table button at its right end.
    const int buttonHeight = line + Scaled(2 * scene::kPreviewSpacing, dpi);
    const int buttonWidth = Scaled(kToolTableButtonWidth, dpi);
    bottom -= buttonHeight;
    // Centres the text line in the button's height: with a line of 16 and a button of 24, the text
    // starts 4 pixels below the button's top.
    const int problemsTop = bottom + (buttonHeight - line) / 2;
    Place(problemsLine_,
          {margin, problemsTop, margin + width - buttonWidth - spacing, problemsTop + line});
    Place(toolTableButton_,
          {margin + width - buttonWidth, bottom, margin + width, bottom + buttonHeight});
    bottom -= spacing;
    if ((::GetWindowLongPtrW(toolTableLine_, GWL_STYLE) & WS_VISIBLE) != 0) {
        bottom -= line;
        band(toolTableLine_, bottom, line);
        bottom -= spacing;
    }
    const int figuresHeight = figureRows_ * line;
    bottom -= figuresHeight;
    // Integer division: any remainder of the width is left empty at the right.
    const int columnWidth = width / static_cast<int>(kFigureColumns);
    for (std::size_t column = 0; column < kFigureColumns; ++column) {
        const int left = margin + static_cast<int>(column) * columnWidth;
        Place(figures_[column], {left, bottom, left + columnWidth, bottom + figuresHeight});
    }
    bottom -= spacing + Scaled(scene::kLegendHeight, dpi);
    band(legend_, bottom, Scaled(scene::kLegendHeight, dpi));
    bottom -= spacing + line;
    band(moveLine_, bottom, line);
    bottom -= spacing + Scaled(scene::kSideViewHeight, dpi);
    band(sideView_, bottom, Scaled(scene::kSideViewHeight, dpi));
    band(topView_, margin, bottom - spacing - margin);
}

// Used for problem list items: the caret goes to the line's start and the focus goes back to the
// program box.
void PreviewWindow::GoToLine(std::size_t line) {
    PutCaret(line, false);
    ::SetForegroundWindow(owner_);
    ::SetFocus(programBox_);
}

// The pane's client size in picture pixels, the size the scene's pictures are made for.
scene::Size PreviewWindow::SizeOf(HWND pane) const {
    RECT client{};
    ::GetClientRect(pane, &client);
    const double scale = PictureScale(pane);
    return {client.right / scale, client.bottom / scale};
}

// Fits the scene's bounds to the top view, then applies the zoom and pan in state_; without a
// scene or bounds it gives the default transform.
scene::ViewTransform PreviewWindow::Transform() const {
    if (!scene_ || !scene_->bounds) return {};
    return scene::Apply(scene::FitTransform(*scene_->bounds, SizeOf(topView_)), state_);
}

// Builds the picture a pane shows from the current scene, view, cursor and highlight. Without a
// scene, the side view and the legend show only the background, and the top view shows the hint.
scene::Picture PreviewWindow::PictureOf(Pane pane) const {
    const scene::Picture empty{scene::palette::kBackground, {}, {}};
    switch (pane) {
        case Pane::Top:
            if (!scene_ || !scene_->bounds) return scene::HintPicture(SizeOf(topView_), hint_);
            {
                scene::Picture picture =
                    scene::TopViewPicture(*scene_, SizeOf(topView_), Transform(), cursor_);
                scene::AddHighlight(picture, highlight_, ToolDiameter(toolDiameterBox_),
                                    Transform());
                return picture;
            }
        case Pane::Side:
            return scene_ ? scene::SideViewPicture(*scene_, SizeOf(sideView_),
                                                   {highlightFrom_, highlight_})
                          : empty;
        case Pane::Legend:
            return scene_ ? scene::LegendPicture(*scene_, SizeOf(legend_)) : empty;
    }
    return empty;
}

// FALSE skips erasing, since the pane ignores WM_ERASEBKGND and the picture covers it all.
void PreviewWindow::Repaint(HWND pane) const {
    ::InvalidateRect(pane, nullptr, FALSE);
}

// window_ is set at WM_NCCREATE because CreateWindowExW has not yet returned, while OnMessage
// already uses window_ for messages sent during creation, such as WM_GETMINMAXINFO.
LRESULT CALLBACK PreviewWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<PreviewWindow>(window, message, lParam);
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) self->window_ = window;
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CALLBACK PreviewWindow::PaneProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* self = WindowObject<PreviewWindow>(window, message, lParam);
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    // Any pane that is neither the top nor the side view is treated as the legend.
    const Pane pane = window == self->topView_    ? Pane::Top
                      : window == self->sideView_ ? Pane::Side
                                                  : Pane::Legend;
    return self->OnPaneMessage(pane, window, message, wParam, lParam);
}

LRESULT PreviewWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            Lay();
            return 0;
        case WM_GETMINMAXINFO: {
            const UINT dpi = ::GetDpiForWindow(window_);
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize = {Scaled(kMinimumSize.cx, dpi), Scaled(kMinimumSize.cy, dpi)};
            return 0;
        }
        // The high word carries the new dpi; the fonts change first, because Lay measures lines
        // with font_.
        case WM_DPICHANGED: {
            SetFonts(HIWORD(wParam));
            TakeSuggestedFrame(window_, lParam);
            Lay();  // the lines' height changed, whatever the size did
            return 0;
        }
        case WM_TIMER:
            if (wParam == kReadingTimer) Redraw();
            if (wParam == kProgressTimer) ShowProgress();
            return 0;
        // The reading is taken under the lock. An empty one means an earlier message already took
        // it, since two posts can carry a single reading.
        case kReadingPosted: {
            scene::SharedReading reading;
            {
                const std::lock_guard lock(postedMutex_);
                reading = std::move(posted_);
            }
            if (reading) Show(std::move(reading));
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // The wheel goes to the focused window; it zooms the top view under the cursor.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ScreenToClient(topView_, &at);
            RECT view{};
            ::GetClientRect(topView_, &view);
            // Only wheel turns over the top view zoom; the position goes through PicturePoint like
            // the pane's own mouse messages.
            if (::PtInRect(&view, at)) OnTopViewMouse(message, wParam, PicturePoint(topView_, at));
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kToolTableButtonId && HIWORD(wParam) == BN_CLICKED) {
                ChooseToolTable();
                return 0;
            }
            if (LOWORD(wParam) == kProblemListId &&
                (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
                const auto item = ::SendMessageW(problems_, LB_GETCURSEL, 0, 0);
                if (item == LB_ERR) return 0;
                const auto line =
                    ::SendMessageW(problems_, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
                // Item data 0 marks the count item, which has no line to go to.
                if (line > 0) GoToLine(static_cast<std::size_t>(line));
            }
            return 0;
        case WM_CLOSE:
            Hide();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

// Paints the pane's picture off screen, then copies it in one BitBlt. Mouse messages go to
// OnTopViewMouse only for the top view; everything else gets default handling.
LRESULT PreviewWindow::OnPaneMessage(Pane pane, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the picture covers everything
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = ::BeginPaint(window, &paint);
            RECT client{};
            ::GetClientRect(window, &client);
            // Painted off screen, then shown at once: no flicker while zooming or panning.
            const HDC buffer = ::CreateCompatibleDC(dc);
            const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
            const HGDIOBJ previous = ::SelectObject(buffer, bitmap);
            {
                Gdiplus::Graphics graphics(buffer);
                // The same scale as PicturePoint and SizeOf, so a picture made in 96-dpi pixels
                // fills the pane's client area.
                const auto scale = static_cast<Gdiplus::REAL>(PictureScale(window));
                graphics.ScaleTransform(scale, scale);
                const scene::Size size = SizeOf(window);
                PaintPicture(graphics, PictureOf(pane),
                             Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(size.width),
                                            static_cast<Gdiplus::REAL>(size.height)),
                             *pictureFont_);
            }
            ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
            ::SelectObject(buffer, previous);
            ::DeleteObject(bitmap);
            ::DeleteDC(buffer);
            ::EndPaint(window, &paint);
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSELEAVE:
            // Positions are converted to picture pixels, the space that Transform and the view
            // state work in.
            if (pane == Pane::Top && OnTopViewMouse(message, wParam,
                                                    PicturePoint(window, {GET_X_LPARAM(lParam),
                                                                          GET_Y_LPARAM(lParam)}))) {
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Returns true when it handled the message; every change of view or cursor repaints the top view.
// A wheel delta of 240 gives 2 zoom steps, and -60 gives -0.5.
bool PreviewWindow::OnTopViewMouse(UINT message, WPARAM wParam, scene::Vec at) {
    switch (message) {
        case WM_MOUSEWHEEL: {
            const double steps = GET_WHEEL_DELTA_WPARAM(wParam) / double{WHEEL_DELTA};
            if (steps == 0) return true;
            state_ = scene::ZoomAbout(state_, at, steps);
            break;
        }
        case WM_LBUTTONDOWN:
            dragFrom_ = at;
            pressedAt_ = at;
            ::SetCapture(topView_);
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
            ::SetFocus(topView_);
            return true;
        case WM_LBUTTONUP: {
            dragFrom_.reset();
            ::ReleaseCapture();
            const std::optional<scene::Vec> pressed = std::exchange(pressedAt_, std::nullopt);
            // A press and release within kClickSlack picture pixels counts as a click; anything
            // farther counts as a drag, which the moves have already panned.
            if (pressed && std::hypot(at.x - pressed->x, at.y - pressed->y) < scene::kClickSlack) {
                ClickAt(at);
            }
            return true;
        }
        case WM_LBUTTONDBLCLK:
            state_ = {};
            break;
        case WM_MOUSEMOVE:
            if (dragFrom_) {
                // Pans by the distance moved since the last message, then moves the drag's start
                // point to the current position.
                state_ = scene::PannedBy(state_, at - *dragFrom_);
                dragFrom_ = at;
            }
            // Leave tracking is set up once per entry. WM_MOUSELEAVE clears cursor_, so the next
            // move arms it again.
            if (!cursor_) {
                // Told when the cursor leaves, to take its place away.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, topView_, 0};
                ::TrackMouseEvent(&track);
            }
            cursor_ = at;
            break;
        case WM_MOUSELEAVE:
            cursor_.reset();
            break;
        default:
            return false;
    }
    Repaint(topView_);
    return true;
}

}  // namespace win32
