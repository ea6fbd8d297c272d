/*
 * Builds the program's message and question boxes at run time. ShowMessage and Confirm each fill a
 * Message with its text and buttons and pass its address to RunModalDialog, which hands it to
 * MessageProcedure as WM_INITDIALOG's lParam. On that message the procedure makes the font for the
 * dialog's dots per inch, measures the wrapped text and lays it above a centred row of buttons. It
 * then sizes and centres the dialog and gives the focus to the last button. A click on any button
 * ends the dialog with that button's id, which the two functions read back.
 */
#include "win32/message_box.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "form/dialog_texts.h"
#include "win32/dpi.h"
#include "win32/kai_font.h"
#include "win32/modal_dialog.h"
#include "win32/window_placement.h"
#include "winapi/wide_text.h"

namespace win32 {

namespace {

// Pixels at 96 dots per inch.
constexpr int kMargin = 16;
// Text wraps at this width, and the box is never narrower than kNarrowest, however short the
// message.
constexpr int kWidestText = 560;
constexpr int kNarrowest = 240;
constexpr SIZE kButton = {96, 36};

struct Button {
    std::wstring caption;
    int id;  // what the box returns when it is pressed
};

struct Message {
    std::wstring text;
    std::vector<Button> buttons;  // left to right; the last is the default
    std::optional<KaiFont> font;  // made for the dialog's dots per inch; outlives the dialog
};

INT_PTR CALLBACK MessageProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto& shown = *reinterpret_cast<Message*>(lParam);
            const UINT dpi = ::GetDpiForWindow(dialog);
            const KaiFont* font = &shown.font.emplace(dpi);
            ::SetWindowTextW(dialog, winapi::Utf8ToWideReplacing(form::kMessageCaption).c_str());
            const int margin = Scaled(kMargin, dpi);
            // Example at 96 dpi: a message measuring 300 by 20 pixels gives width max(300, 240) +
            // 32 = 332 and buttonTop 16 + 20 + 16 = 52.
            const SIZE text = TextSize(font->Font(), shown.text.c_str(), Scaled(kWidestText, dpi));
            const SIZE button = {Scaled(kButton.cx, dpi), Scaled(kButton.cy, dpi)};
            const int width = std::max<int>(text.cx, Scaled(kNarrowest, dpi)) + 2 * margin;
            const int buttonTop = margin + text.cy + margin;
            AddControl(dialog, L"STATIC", shown.text.c_str(),
                       SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 100,
                       {margin, margin, width - margin, margin + text.cy}, font->Font());
            const int count = static_cast<int>(shown.buttons.size());
            // The row is centred. With two buttons and width 332, left starts at (332 - 192 - 16)
            // / 2 = 62, and the second button starts at 62 + 96 + 16 = 174, leaving 62 pixels on
            // the right as well.
            int left = (width - count * button.cx - (count - 1) * margin) / 2;
            HWND last = nullptr;
            for (const Button& each : shown.buttons) {
                const bool isDefault = &each == &shown.buttons.back();
                const DWORD group = &each == &shown.buttons.front() ? WS_GROUP : 0;
                last = AddControl(
                    dialog, L"BUTTON", each.caption.c_str(),
                    (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | group, each.id,
                    {left, buttonTop, left + button.cx, buttonTop + button.cy}, font->Font());
                left += button.cx + margin;
            }
            PlaceCentred(dialog, {width, buttonTop + button.cy + margin});
            ::SetFocus(last);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            // A button, Enter (the default button's), Esc and the close box (which the dialog
            // turns into IDCANCEL).
            if (HIWORD(wParam) == BN_CLICKED) ::EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void ShowMessage(HWND owner, std::wstring_view message) {
    Message shown{std::wstring(message), {{L"确定", IDOK}}, std::nullopt};
    RunModalDialog(owner, MessageProcedure, reinterpret_cast<LPARAM>(&shown));
}

// Only IDYES from the 继续 button gives true. Enter presses the default, which is the last button,
// cancel. Esc and the close box send IDCANCEL. So all three give false, as does -1 when the dialog
// cannot be made.
bool Confirm(HWND owner, std::wstring_view question) {
    Message shown{std::wstring(question),
                  {{winapi::Utf8ToWideReplacing(form::kContinueCaption), IDYES},
                   {winapi::Utf8ToWideReplacing(form::kCancelCaption), IDCANCEL}},
                  std::nullopt};
    return RunModalDialog(owner, MessageProcedure, reinterpret_cast<LPARAM>(&shown)) == IDYES;
}

}  // namespace win32
