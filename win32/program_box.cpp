/*
 * Works as a multiline text box in place of the standard edit control: it keeps its text in a
 * ProgramText, paints the lines itself with GDI, and answers the edit-control messages
 * (WM_GETTEXT, EM_GETSEL, EM_SETSEL, EM_LINEINDEX, EM_REPLACESEL and others) that callers send it.
 * Procedure makes a Box at WM_NCCREATE, keeps it in the window's GWLP_USERDATA, passes every later
 * message to Box::OnMessage and deletes the Box at WM_NCDESTROY. Places are indices into the text;
 * anchor_ and caret_ bound the selection, topLine_ and scrollX_ set the scroll, and column_ holds
 * the x that Up and Down aim at. Each edit by the operator goes through ReplaceSelection or Undo
 * into Edited, which places the caret, updates the scroll bar and sends EN_CHANGE to the parent.
 * RegisterProgramBox must run before a window of kProgramBoxClass is made.
 */
#include "win32/program_box.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "win32/program_text.h"
#include "win32/window_class.h"

namespace win32 {

namespace {

// The room between the box's left edge and its text, in pixels.
constexpr int kMargin = 2;

// The word boundary for Ctrl+Left, Ctrl+Right and double-click; CR and LF count as blanks, so a
// word never runs across a line break.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The screen's device context with the box's font chosen, for measuring.
class MeasuringContext {
  public:
    // Selects the font into the window's DC for one call's measuring; the destructor puts the
    // previous object back before releasing the DC, and copying is deleted so the DC is released
    // once only.
    MeasuringContext(HWND window, HFONT font)
        : window_(window), dc_(::GetDC(window)), previous_(::SelectObject(dc_, font)) {}
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;
    ~MeasuringContext() {
        ::SelectObject(dc_, previous_);
        ::ReleaseDC(window_, dc_);
    }
    HDC Handle() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_;
};

// Empty text gives 0 without calling GDI, which is the x of a line's start.
int Width(HDC dc, std::wstring_view text) {
    SIZE size{};
    if (text.empty()) return 0;
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The state of one box window, reached through the window's GWLP_USERDATA.
class Box {
  public:
    explicit Box(HWND window) : window_(window) {}

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    // Order-free bounds: the anchor lies after the caret when the selection was made leftwards.
    std::size_t SelectionStart() const { return std::min(anchor_, caret_); }
    std::size_t SelectionEnd() const { return std::max(anchor_, caret_); }
    std::size_t CaretLine() const { return text_.LineOf(caret_); }
    // Whole lines that fit, at least 1 because callers page and scroll by it; a 100-pixel-high
    // client with 16-pixel lines gives 6.
    int VisibleLines() const {
        RECT client{};
        ::GetClientRect(window_, &client);
        return std::max(1, static_cast<int>(client.bottom) / lineHeight_);
    }
    // The pixels from the start of `line` to place `column` in it.
    int XOf(std::size_t line, std::size_t column) const {
        // Measures the line's first `column` characters, opening a DC for each call.
        const MeasuringContext dc(window_, font_);
        return Width(dc.Handle(), text_.Line(line).substr(0, column));
    }
    std::size_t ColumnAt(std::size_t line, int x) const;
    std::size_t PlaceAt(POINT at) const;
    // One character to the left or right; a line break is one step.
    std::size_t StepLeft(std::size_t at) const;
    std::size_t StepRight(std::size_t at) const;
    std::size_t WordLeft(std::size_t at) const;
    std::size_t WordRight(std::size_t at) const;

    void SetFont(HFONT font);
    void SetText(std::wstring_view text);
    void MoveCaret(std::size_t to, bool extend, bool keepColumn = false);
    void MoveLines(int lines, bool extend);
    void Select(std::size_t anchor, std::size_t caret);
    void SelectWordAt(std::size_t at);
    void ReplaceSelection(std::wstring_view inserted, bool typed = false);
    void Undo();
    // After an edit by the operator: the caret at `caret`, in sight, and the parent told.
    void Edited(std::size_t caret);
    void Copy() const;
    void Paste();
    void Notify(WORD code) const;

    void ScrollTo(std::ptrdiff_t topLine);
    void ScrollCaretIntoView();
    void UpdateScrollBar() const;
    void PlaceCaret() const;
    void Redraw() const { ::InvalidateRect(window_, nullptr, FALSE); }
    void Paint();
    void OnKey(WPARAM key);
    void OnChar(wchar_t character);

    HWND window_;
    ProgramText text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    std::size_t topLine_ = 0;
    int scrollX_ = 0;
    // Where Up and Down aim, in pixels from the line's start, while they are pressed in a row.
    int column_ = -1;
    HFONT font_ = nullptr;
    int lineHeight_ = 16;
    int wheelRest_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
};

// GetTextExtentExPointW fills `ends` with the right edge of each growing prefix of the line; the
// loop finds the first character whose right edge passes x, and the column is then rounded to the
// nearer edge of that character. With ends {7, 14, 21} and x 12, the loop stops at 1, and 12 − 7 =
// 5 is more than 14 − 12 = 2, so the result is column 2.
std::size_t Box::ColumnAt(std::size_t line, int x) const {
    const std::wstring_view characters = text_.Line(line);
    // Points at or left of the text's start, and empty lines, give column 0.
    if (x <= 0 || characters.empty()) return 0;
    const MeasuringContext dc(window_, font_);
    std::vector<int> ends(characters.size());
    int fit = 0;
    SIZE size{};
    ::GetTextExtentExPointW(dc.Handle(), characters.data(), static_cast<int>(characters.size()),
                            INT_MAX, &fit, ends.data(), &size);
    // The nearer edge of the character under x.
    std::size_t column = 0;
    while (column < characters.size() && ends[column] <= x) ++column;
    if (column < characters.size()) {
        const int left = column == 0 ? 0 : ends[column - 1];
        if (x - left > ends[column] - x) ++column;
    }
    return column;
}

std::size_t Box::PlaceAt(POINT at) const {
    // Rounds down for negative y, so a point just above the box (y −1 with 16-pixel lines) falls
    // on the row above the top one, not on it; dragging above the box thus selects into lines
    // scrolled out above. The clamp keeps the line inside the text.
    const int row = at.y >= 0 ? at.y / lineHeight_ : (at.y - lineHeight_ + 1) / lineHeight_;
    const std::ptrdiff_t line =
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(topLine_) + row, 0,
                                   static_cast<std::ptrdiff_t>(text_.LineCount()) - 1);
    const auto index = static_cast<std::size_t>(line);
    // The margin and the sideways scroll turn window x into x from the line's start.
    return text_.LineStart(index) + ColumnAt(index, at.x - kMargin + scrollX_);
}

// A CR LF pair and a surrogate pair are each one step, so the caret never lands between their
// halves.
std::size_t Box::StepLeft(std::size_t at) const {
    const std::wstring& text = text_.Text();
    if (at == 0) return 0;
    if (at >= 2 && text[at - 1] == L'\n' && text[at - 2] == L'\r') return at - 2;
    if (at >= 2 && IS_LOW_SURROGATE(text[at - 1]) && IS_HIGH_SURROGATE(text[at - 2])) {
        return at - 2;
    }
    return at - 1;
}

std::size_t Box::StepRight(std::size_t at) const {
    const std::wstring& text = text_.Text();
    if (at >= text.size()) return text.size();
    if (at + 1 < text.size() && ((text[at] == L'\r' && text[at + 1] == L'\n') ||
                                 (IS_HIGH_SURROGATE(text[at]) && IS_LOW_SURROGATE(text[at + 1])))) {
        return at + 2;
    }
    return at + 1;
}

// Steps back over blanks (a CR LF as one step), then over the word before them: in "G1 X5", from 5
// it goes to 3, and from 3 to 0.
std::size_t Box::WordLeft(std::size_t at) const {
    const std::wstring& text = text_.Text();
    while (at > 0 && IsBlank(text[at - 1])) at = StepLeft(at);
    while (at > 0 && !IsBlank(text[at - 1])) --at;
    return at;
}

// Goes past the rest of the word, then past the blanks after it, ending at the next word's start:
// in "G1 X5", from 0 to 3.
std::size_t Box::WordRight(std::size_t at) const {
    const std::wstring& text = text_.Text();
    while (at < text.size() && !IsBlank(text[at])) ++at;
    while (at < text.size() && IsBlank(text[at])) at = StepRight(at);
    return at;
}

// The line height comes from tmHeight, at least 1 since rows are found by dividing by it. When the
// box has the focus the caret is made again at the new height, 1 pixel wide for 16-pixel lines and
// 2 for 32.
void Box::SetFont(HFONT font) {
    font_ = font;
    const MeasuringContext dc(window_, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Handle(), &metrics);
    lineHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
    if (focused_) {
        ::CreateCaret(window_, nullptr, std::max(1, lineHeight_ / 16), lineHeight_);
        ::ShowCaret(window_);
    }
    UpdateScrollBar();
    PlaceCaret();
}

// Replaces all the text as WM_SETTEXT does and resets the selection, scroll and Up/Down column;
// unlike Edited it sends no EN_CHANGE.
void Box::SetText(std::wstring_view text) {
    text_.Assign(text);
    anchor_ = caret_ = 0;
    topLine_ = 0;
    scrollX_ = 0;
    column_ = -1;
    UpdateScrollBar();
    PlaceCaret();
    Redraw();
}

// Both ends are clamped to the text's length; the caret is placed but not scrolled into sight.
void Box::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, text_.Length());
    caret_ = std::min(caret, text_.Length());
    PlaceCaret();
    Redraw();
}

// Without keepColumn the Up/Down column is forgotten; without extend the anchor follows, so the
// selection collapses to the caret.
void Box::MoveCaret(std::size_t to, bool extend, bool keepColumn) {
    if (!keepColumn) column_ = -1;
    caret_ = to;
    if (!extend) anchor_ = to;
    ScrollCaretIntoView();
    Redraw();
}

// The aim is taken from the caret only on the first Up or Down in a row, so a short line passed
// through does not lose it: from x 120, Down onto a 40-pixel line lands at its end, and the next
// Down aims at 120 again. The target line is clamped to the first and last.
void Box::MoveLines(int lines, bool extend) {
    const std::size_t line = CaretLine();
    if (column_ < 0) column_ = XOf(line, caret_ - text_.LineStart(line));
    const auto target = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(line) + lines, 0,
                                   static_cast<std::ptrdiff_t>(text_.LineCount()) - 1));
    MoveCaret(text_.LineStart(target) + ColumnAt(target, column_), extend, true);
}

// Grows over non-blank characters both ways; on a blank only the word before it is taken, as in
// "G1 X5" at 2, which selects "G1".
void Box::SelectWordAt(std::size_t at) {
    const std::wstring& text = text_.Text();
    std::size_t start = at;
    std::size_t end = at;
    while (start > 0 && !IsBlank(text[start - 1])) --start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    anchor_ = start;
    MoveCaret(end, true);
}

// ProgramText::Replace gives back the caret place after the edit; only single typed characters
// pass typed as true.
void Box::ReplaceSelection(std::wstring_view inserted, bool typed) {
    Edited(text_.Replace(SelectionStart(), SelectionEnd(), inserted, typed));
}

void Box::Undo() {
    // When there is nothing to undo, nothing changes and no EN_CHANGE is sent.
    if (const std::optional<std::size_t> after = text_.Undo()) Edited(*after);
}

// The scroll bar is updated here because ScrollTo only updates it when the top line moves, and the
// line count may have changed; EN_CHANGE goes last so the parent sees the finished edit.
void Box::Edited(std::size_t caret) {
    caret_ = anchor_ = caret;
    column_ = -1;
    UpdateScrollBar();
    ScrollCaretIntoView();
    Redraw();
    Notify(EN_CHANGE);
}

// An empty selection leaves the clipboard alone. EmptyClipboard makes the box its owner; once
// SetClipboardData succeeds the system owns the memory, so it is freed only on failure.
void Box::Copy() const {
    const std::wstring_view selected =
        std::wstring_view(text_.Text()).substr(SelectionStart(), SelectionEnd() - SelectionStart());
    if (selected.empty() || !::OpenClipboard(window_)) return;
    ::EmptyClipboard();
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(wchar_t));
    if (memory != nullptr) {
        auto* copy = static_cast<wchar_t*>(::GlobalLock(memory));
        std::memcpy(copy, selected.data(), selected.size() * sizeof(wchar_t));
        copy[selected.size()] = L'\0';
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

// Line breaks are turned into CR LF by WithCrLf; the clipboard is closed before the edit, so the
// parent's EN_CHANGE handling runs with it closed.
void Box::Paste() {
    if (!::OpenClipboard(window_)) return;
    std::wstring pasted;
    if (const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT); memory != nullptr) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(memory))) {
            pasted = WithCrLf(text);
            ::GlobalUnlock(memory);
        }
    }
    ::CloseClipboard();
    ReplaceSelection(pasted);
}

// Sent as an edit control sends its notifications: the control's ID in the low word, the code in
// the high word, the box in lParam.
void Box::Notify(WORD code) const {
    ::SendMessageW(::GetParent(window_), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(window_), code),
                   reinterpret_cast<LPARAM>(window_));
}

// Clamps to the range that keeps the last page full: 50 lines with 20 visible allow tops 0 to 30.
// Nothing is redrawn when the top stays.
void Box::ScrollTo(std::ptrdiff_t topLine) {
    const std::ptrdiff_t last = std::max<std::ptrdiff_t>(
        0, static_cast<std::ptrdiff_t>(text_.LineCount()) - VisibleLines());
    const auto top = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(topLine, 0, last));
    if (top == topLine_) return;
    topLine_ = top;
    UpdateScrollBar();
    PlaceCaret();
    Redraw();
}

// Vertical scrolling comes first. Sideways, a caret left of the view is put a quarter of the width
// from the left edge, and one past the right edge three quarters along: width 400, caret x 500 and
// scroll 0 give scroll 200, the caret 300 pixels into the view.
void Box::ScrollCaretIntoView() {
    const std::size_t line = CaretLine();
    const auto visible = static_cast<std::size_t>(VisibleLines());
    if (line < topLine_) {
        ScrollTo(static_cast<std::ptrdiff_t>(line));
    } else if (line >= topLine_ + visible) {
        ScrollTo(static_cast<std::ptrdiff_t>(line - visible + 1));
    }
    // Sideways as the edit box does: a quarter of the width beyond the caret comes into sight.
    RECT client{};
    ::GetClientRect(window_, &client);
    const int width = std::max(1, static_cast<int>(client.right) - 2 * kMargin);
    const int x = XOf(line, caret_ - text_.LineStart(line));
    int scrollX = scrollX_;
    if (x < scrollX) scrollX = std::max(0, x - width / 4);
    if (x >= scrollX + width) scrollX = x - width * 3 / 4;
    if (scrollX != scrollX_) {
        scrollX_ = scrollX;
        Redraw();
    }
    PlaceCaret();
}

// Range 0 to LineCount − 1 with a page of VisibleLines, so the thumb's highest place equals
// ScrollTo's highest top; SIF_DISABLENOSCROLL keeps the bar shown, disabled, when every line fits.
void Box::UpdateScrollBar() const {
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    bar.nMin = 0;
    bar.nMax = static_cast<int>(std::min<std::size_t>(text_.LineCount(), INT_MAX) - 1);
    bar.nPage = static_cast<UINT>(VisibleLines());
    bar.nPos = static_cast<int>(std::min<std::size_t>(topLine_, INT_MAX));
    ::SetScrollInfo(window_, SB_VERT, &bar, TRUE);
}

// The caret exists only while the box has the focus. A caret line more than one row outside the
// view puts the caret above the client area; the row just above and the row just below the view
// are still placed, since they can be partly visible.
void Box::PlaceCaret() const {
    if (!focused_) return;
    const std::size_t line = CaretLine();
    const std::ptrdiff_t row =
        static_cast<std::ptrdiff_t>(line) - static_cast<std::ptrdiff_t>(topLine_);
    const int y =
        row < -1 || row > VisibleLines() ? -2 * lineHeight_ : static_cast<int>(row) * lineHeight_;
    ::SetCaretPos(kMargin - scrollX_ + XOf(line, caret_ - text_.LineStart(line)), y);
}

// Only rows crossing the invalid rectangle are drawn, from the row holding its top; each row is
// filled opaquely across the whole width, which is why WM_ERASEBKGND does nothing.
void Box::Paint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window_, &paint);
    RECT client{};
    ::GetClientRect(window_, &client);
    const HGDIOBJ previous = ::SelectObject(dc, font_);
    const std::size_t selectionStart = SelectionStart();
    const std::size_t selectionEnd = SelectionEnd();
    // Without the focus the selection stays visible in button-face colours.
    const COLORREF selectionBack = ::GetSysColor(focused_ ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const COLORREF selectionText = ::GetSysColor(focused_ ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const int x = kMargin - scrollX_;
    for (int top = paint.rcPaint.top / lineHeight_ * lineHeight_; top < paint.rcPaint.bottom;
         top += lineHeight_) {
        RECT row{client.left, top, client.right, top + lineHeight_};
        const std::size_t line = topLine_ + static_cast<std::size_t>(top / lineHeight_);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        // Rows below the last line are filled with the window colour by drawing no text opaquely.
        if (line >= text_.LineCount()) {
            ::ExtTextOutW(dc, 0, top, ETO_OPAQUE, &row, L"", 0, nullptr);
            continue;
        }
        const std::wstring_view characters = text_.Line(line);
        const auto length = static_cast<int>(characters.size());
        ::ExtTextOutW(dc, x, top, ETO_OPAQUE | ETO_CLIPPED, &row, characters.data(),
                      static_cast<UINT>(length), nullptr);
        // The selected part drawn again over it, in the selection's colours; a selected line
        // break shows as the width of a blank after the line.
        const std::size_t start = text_.LineStart(line);
        const std::size_t end = start + characters.size();
        // The selection covers the line break after this line; the last line has no break.
        const bool breakSelected =
            line + 1 < text_.LineCount() && selectionStart <= end && selectionEnd > end;
        // Skips lines the selection misses: no selection, one starting after the line, or one
        // ending at or before its start or starting at its end, unless the break is selected.
        if (selectionStart == selectionEnd || selectionStart > end ||
            (selectionEnd <= start && !breakSelected) ||
            (selectionStart == end && !breakSelected)) {
            continue;
        }
        // Local columns of the selected part; the whole line is drawn again clipped to that
        // rectangle, so the glyphs sit where the unselected drawing put them. Line "G1 X5"
        // starting at 10 with selection 12 to 20 gives from 2, to 5, and a blank's width added for
        // the break.
        const std::size_t from = std::max(selectionStart, start) - start;
        const std::size_t to = std::min(selectionEnd, end) - start;
        RECT selected{x + Width(dc, characters.substr(0, from)), top,
                      x + Width(dc, characters.substr(0, to)), top + lineHeight_};
        if (breakSelected) selected.right += Width(dc, L" ");
        ::SetTextColor(dc, selectionText);
        ::SetBkColor(dc, selectionBack);
        ::ExtTextOutW(dc, x, top, ETO_OPAQUE | ETO_CLIPPED, &selected, characters.data(),
                      static_cast<UINT>(length), nullptr);
    }
    ::SelectObject(dc, previous);
    ::EndPaint(window_, &paint);
}

// Keys that move or delete; characters arrive as WM_CHAR in OnChar. Shift extends the selection
// from the anchor.
void Box::OnKey(WPARAM key) {
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const std::size_t line = CaretLine();
    switch (key) {
        case VK_LEFT:
            MoveCaret(control ? WordLeft(caret_) : StepLeft(caret_), shift);
            break;
        case VK_RIGHT:
            MoveCaret(control ? WordRight(caret_) : StepRight(caret_), shift);
            break;
        case VK_UP:
            MoveLines(-1, shift);
            break;
        case VK_DOWN:
            MoveLines(1, shift);
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is one line less than the view, so one line stays in sight; the view scrolls
            // first and the caret then moves as many lines, keeping its row. With 20 visible
            // lines, a page is 19.
            const int page = std::max(1, VisibleLines() - 1) * (key == VK_PRIOR ? -1 : 1);
            ScrollTo(static_cast<std::ptrdiff_t>(topLine_) + page);
            MoveLines(page, shift);
            break;
        }
        case VK_HOME:
            MoveCaret(control ? 0 : text_.LineStart(line), shift);
            break;
        case VK_END:
            MoveCaret(control ? text_.Length() : text_.LineStart(line) + text_.LineLength(line),
                      shift);
            break;
        // Shift+Delete cuts; without a selection one step to the right is selected and deleted, so
        // a CR LF or surrogate pair goes whole.
        case VK_DELETE:
            if (shift) {
                OnMessage(WM_CUT, 0, 0);
            } else if (anchor_ != caret_) {
                ReplaceSelection(L"");
            } else if (caret_ < text_.Length()) {
                anchor_ = StepRight(caret_);
                ReplaceSelection(L"");
            }
            break;
        // Ctrl+Insert copies and Shift+Insert pastes, as in the edit box.
        case VK_INSERT:
            if (control) Copy();
            if (shift) Paste();
            break;
        default:
            break;
    }
}

// Ctrl+letter chords come as control characters and are handled, never inserted.
void Box::OnChar(wchar_t character) {
    switch (character) {
        case 0x01:  // Ctrl+A
            Select(0, text_.Length());
            return;
        case 0x03:  // Ctrl+C
            Copy();
            return;
        case 0x16:  // Ctrl+V
            Paste();
            return;
        case 0x18:  // Ctrl+X
            OnMessage(WM_CUT, 0, 0);
            return;
        case 0x1A:  // Ctrl+Z
            Undo();
            return;
        // Without a selection, one step left is selected first, so a CR LF goes whole; at the
        // text's start nothing happens.
        case L'\b':
            if (anchor_ == caret_) anchor_ = StepLeft(caret_);
            if (anchor_ != caret_) ReplaceSelection(L"");
            return;
        case L'\r':
            ReplaceSelection(L"\r\n");
            return;
        // Other control characters and DEL (0x7F) are dropped; Tab is kept.
        default:
            if (character == L'\t' || (character >= 0x20 && character != 0x7F)) {
                ReplaceSelection(std::wstring_view(&character, 1), true);
            }
            return;
    }
}

LRESULT Box::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
            // The window title given at creation becomes the text; the default GUI font holds
            // until WM_SETFONT.
            SetText(creation->lpszName != nullptr ? creation->lpszName : L"");
            return 0;
        }
        case WM_SETTEXT:
            SetText(lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
            return TRUE;
        // wParam is the buffer's size in characters with the terminator; with a buffer of 4 and
        // text "G1 X5", "G1 " is copied and 3 returned.
        case WM_GETTEXT: {
            if (wParam == 0) return 0;
            const std::size_t copied = std::min<std::size_t>(text_.Length(), wParam - 1);
            auto* target = reinterpret_cast<wchar_t*>(lParam);
            std::memcpy(target, text_.Text().data(), copied * sizeof(wchar_t));
            target[copied] = L'\0';
            return static_cast<LRESULT>(copied);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(text_.Length());
        case WM_SETFONT:
            SetFont(wParam != 0 ? reinterpret_cast<HFONT>(wParam)
                                : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
            if (LOWORD(lParam) != 0) Redraw();
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        // Full 32-bit places go through the pointers; the packed result holds only 16 bits each,
        // so it is −1 when the end passes 0xFFFF.
        case EM_GETSEL: {
            const std::size_t start = SelectionStart();
            const std::size_t end = SelectionEnd();
            if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            return end > 0xFFFF ? -1 : MAKELRESULT(start, end);
        }
        // A start of −1 drops the selection at the caret; an end of −1 means the text's end. The
        // caret goes to the end given, so start greater than end leaves the caret before the
        // anchor; nothing scrolls until EM_SCROLLCARET.
        case EM_SETSEL: {
            const auto start = static_cast<LONG_PTR>(static_cast<int>(wParam));
            const auto end = static_cast<LONG_PTR>(static_cast<int>(lParam));
            if (start < 0) {
                Select(caret_, caret_);
            } else {
                Select(static_cast<std::size_t>(start),
                       end < 0 ? text_.Length() : static_cast<std::size_t>(end));
            }
            column_ = -1;
            return 0;
        }
        case EM_REPLACESEL:
            ReplaceSelection(WithCrLf(reinterpret_cast<const wchar_t*>(lParam)));
            return 0;
        // −1 asks for the line of the selection's start; places past the end are clamped.
        case EM_LINEFROMCHAR:
            return static_cast<LRESULT>(text_.LineOf(
                static_cast<int>(wParam) < 0 ? SelectionStart()
                                             : std::min<std::size_t>(wParam, text_.Length())));
        // −1 asks for the caret's line; a line past the last gives −1.
        case EM_LINEINDEX: {
            const std::size_t line = static_cast<int>(wParam) < 0 ? CaretLine() : wParam;
            return line < text_.LineCount() ? static_cast<LRESULT>(text_.LineStart(line)) : -1;
        }
        // wParam is a character place, and the length is of the line holding it; −1 takes the
        // caret's line.
        case EM_LINELENGTH:
            return static_cast<LRESULT>(text_.LineLength(text_.LineOf(
                static_cast<int>(wParam) < 0 ? caret_
                                             : std::min<std::size_t>(wParam, text_.Length()))));
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(text_.LineCount());
        case EM_GETFIRSTVISIBLELINE:
            return static_cast<LRESULT>(topLine_);
        case EM_SCROLLCARET:
            ScrollCaretIntoView();
            return TRUE;
        case EM_CANUNDO:
            return text_.CanUndo() ? TRUE : FALSE;
        case EM_UNDO:
        case WM_UNDO:
            Undo();
            return TRUE;
        case EM_EMPTYUNDOBUFFER:
            text_.ForgetUndo();
            return 0;
        case EM_SETLIMITTEXT:  // no limit but memory's
            return 0;
        case WM_CUT:
            Copy();
            if (anchor_ != caret_) ReplaceSelection(L"");
            return 0;
        case WM_COPY:
            Copy();
            return 0;
        case WM_PASTE:
            Paste();
            return 0;
        case WM_CLEAR:
            if (anchor_ != caret_) ReplaceSelection(L"");
            return 0;
        // All keys are wanted, so Tab and Enter reach the box instead of moving dialog focus.
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_HASSETSEL;
        case WM_KEYDOWN:
            OnKey(wParam);
            return 0;
        case WM_CHAR:
            OnChar(static_cast<wchar_t>(wParam));
            return 0;
        // The caret is made on gaining the focus and destroyed on losing it, as a thread has one
        // caret.
        case WM_SETFOCUS:
            focused_ = true;
            ::CreateCaret(window_, nullptr, std::max(1, lineHeight_ / 16), lineHeight_);
            PlaceCaret();
            ::ShowCaret(window_);
            Redraw();
            Notify(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            focused_ = false;
            ::DestroyCaret();
            Redraw();
            Notify(EN_KILLFOCUS);
            return 0;
        // Capture keeps the drag selecting when the pointer leaves the box; Shift extends from the
        // anchor.
        case WM_LBUTTONDOWN:
            ::SetFocus(window_);
            MoveCaret(PlaceAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}),
                      (wParam & MK_SHIFT) != 0);
            ::SetCapture(window_);
            dragging_ = true;
            return 0;
        case WM_LBUTTONDBLCLK:
            SelectWordAt(PlaceAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            return 0;
        case WM_MOUSEMOVE:
            if (dragging_) MoveCaret(PlaceAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
            return 0;
        // Releasing capture brings WM_CAPTURECHANGED, which ends the drag, as does any other loss
        // of capture.
        case WM_LBUTTONUP:
            if (dragging_) ::ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            dragging_ = false;
            return 0;
        // wheelRest_ keeps the part of a delta not yet worth a line. With 3 lines a notch, a delta
        // of 120 scrolls 3 lines and leaves 0; two deltas of 30 leave 30 (0.75 lines), then scroll
        // 1 line at 60 and keep 20. A positive delta scrolls towards the first line.
        case WM_MOUSEWHEEL: {
            UINT perNotch = 3;
            ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
            if (perNotch == WHEEL_PAGESCROLL) perNotch = static_cast<UINT>(VisibleLines());
            wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
            const int lines = wheelRest_ * static_cast<int>(perNotch) / WHEEL_DELTA;
            if (lines != 0) {
                wheelRest_ -= lines * WHEEL_DELTA / static_cast<int>(perNotch);
                ScrollTo(static_cast<std::ptrdiff_t>(topLine_) - lines);
            }
            return 0;
        }
        // SB_BOTTOM passes the line count, which ScrollTo clamps to the last full page.
        case WM_VSCROLL: {
            const auto top = static_cast<std::ptrdiff_t>(topLine_);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    ScrollTo(top - 1);
                    break;
                case SB_LINEDOWN:
                    ScrollTo(top + 1);
                    break;
                case SB_PAGEUP:
                    ScrollTo(top - VisibleLines());
                    break;
                case SB_PAGEDOWN:
                    ScrollTo(top + VisibleLines());
                    break;
                case SB_TOP:
                    ScrollTo(0);
                    break;
                case SB_BOTTOM:
                    ScrollTo(static_cast<std::ptrdiff_t>(text_.LineCount()));
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    // The 32-bit place: the message's own is 16 bits.
                    SCROLLINFO bar{};
                    bar.cbSize = sizeof bar;
                    bar.fMask = SIF_TRACKPOS;
                    ::GetScrollInfo(window_, SB_VERT, &bar);
                    ScrollTo(bar.nTrackPos);
                    break;
                }
                default:
                    break;
            }
            return 0;
        }
        // The visible line count may change, so the page size is updated and the top clamped
        // again.
        case WM_SIZE:
            UpdateScrollBar();
            ScrollTo(static_cast<std::ptrdiff_t>(topLine_));
            Redraw();
            return 0;
        // The I-beam shows only over the client area; elsewhere, as over the scroll bar, the
        // default cursor is set.
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted
        case WM_PAINT:
            Paint();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

// Messages before WM_NCCREATE find no Box and get the default handling; at WM_NCDESTROY, the last
// message, the pointer is cleared before the Box is deleted, so nothing reaches a deleted Box.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        box = new Box(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    }
    if (box == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete box;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return box->OnMessage(message, wParam, lParam);
}

}  // namespace

void RegisterProgramBox() {
    RegisterWindowClass(kProgramBoxClass, Procedure, WindowKind::Pane);
}

}  // namespace win32
