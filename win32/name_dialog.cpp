/*
 * Builds the dialog that asks for one line of text. AskText puts the caption and proposal in a
 * Question and runs QuestionProcedure modally. On WM_INITDIALOG the procedure keeps the Question's
 * address in DWLP_USER, since later messages carry no pointer. Build then lays an edit box over
 * two centred buttons sized to their captions. On IDOK the edit box's text replaces the proposal
 * in the Question before the dialog ends, so AskText returns it; any other ending returns nothing.
 */
#include "win32/name_dialog.h"

#include <algorithm>

#include "form/dialog_texts.h"
#include "win32/dpi.h"
#include "win32/kai_font.h"
#include "win32/modal_dialog.h"
#include "win32/window_placement.h"
#include "win32/window_text.h"
#include "winapi/wide_text.h"

namespace win32 {

namespace {

// Pixels at 96 dots per inch.
constexpr int kMargin = 12;
constexpr int kEditWidth = 320;
constexpr int kEditPadding = 10;  // the edit box's border and the room around its line
constexpr int kButtonHeight = 36;
constexpr int kButtonPadding = 24;
constexpr int kNarrowestButton = 96;
constexpr int kEditId = 100;

struct Question {
    std::wstring caption;
    std::wstring text;  // the proposal, then what was accepted
    std::optional<KaiFont> font;
};

void Build(HWND dialog, Question& question) {
    const UINT dpi = ::GetDpiForWindow(dialog);
    const HFONT font = question.font.emplace(dpi).Font();
    ::SetWindowTextW(dialog, question.caption.c_str());
    const int margin = Scaled(kMargin, dpi);
    const int buttonHeight = Scaled(kButtonHeight, dpi);
    const std::wstring captions[] = {winapi::Utf8ToWideReplacing(form::kAcceptCaption),
                                     winapi::Utf8ToWideReplacing(form::kCancelCaption)};
    // Both buttons take the width of the wider caption plus padding, but never less than
    // kNarrowestButton. At 96 dpi, a caption 70 pixels wide gives max(96, 70 + 24) = 96, and one
    // 90 wide gives 114.
    int buttonWidth = Scaled(kNarrowestButton, dpi);
    for (const std::wstring& caption : captions) {
        buttonWidth = std::max<int>(
            buttonWidth, TextSize(font, caption.c_str()).cx + Scaled(kButtonPadding, dpi));
    }
    // The dialog fits either the edit box or the two buttons with their gap, whichever is wider.
    // At 96 dpi with 96-pixel buttons this is max(320, 96 + 96 + 12) + 24 = 344.
    const int width = std::max(Scaled(kEditWidth, dpi), 2 * buttonWidth + margin) + 2 * margin;
    const int editHeight = question.font->LineHeight() + Scaled(kEditPadding, dpi);
    const HWND edit =
        AddControl(dialog, L"EDIT", question.text.c_str(), ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                   kEditId, {margin, margin, width - margin, margin + editHeight}, font);
    const int top = margin + editHeight + margin;
    // This centres the pair: in that example (344 - 192 - 12) / 2 = 70.
    const int left = (width - 2 * buttonWidth - margin) / 2;
    AddControl(dialog, L"BUTTON", captions[0].c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
               IDOK, {left, top, left + buttonWidth, top + buttonHeight}, font);
    AddControl(
        dialog, L"BUTTON", captions[1].c_str(), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
        {left + buttonWidth + margin, top, left + 2 * buttonWidth + margin, top + buttonHeight},
        font);
    PlaceCentred(dialog, {width, top + buttonHeight + margin});
    ::SendMessageW(edit, EM_SETSEL, 0, -1);  // all selected, the caret at the end and in view
    ::SetFocus(edit);
}

INT_PTR CALLBACK QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            Build(dialog, *reinterpret_cast<Question*>(lParam));
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            auto& question = *reinterpret_cast<Question*>(::GetWindowLongPtrW(dialog, DWLP_USER));
            if (LOWORD(wParam) == IDOK) {
                // The text is read before EndDialog, while the edit box still exists.
                question.text = WindowText(::GetDlgItem(dialog, kEditId));
                ::EndDialog(dialog, IDOK);
            } else if (LOWORD(wParam) == IDCANCEL) {  // the button, Esc or the close box
                ::EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

std::optional<std::wstring> AskText(HWND owner, std::wstring_view caption,
                                    std::wstring_view initial) {
    Question question{std::wstring(caption), std::wstring(initial), std::nullopt};
    if (RunModalDialog(owner, QuestionProcedure, reinterpret_cast<LPARAM>(&question)) != IDOK) {
        return std::nullopt;  // cancelled, or the dialog could not be made
    }
    return question.text;
}

}  // namespace win32
