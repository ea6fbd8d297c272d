#include "win32/message_box.h"

#include <algorithm>
#include <optional>
#include <string>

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
constexpr int kWidestText = 560;
constexpr int kNarrowest = 240;
constexpr SIZE kButton = {96, 36};

struct Message {
    std::wstring text;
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
            const SIZE text = TextSize(font->Font(), shown.text.c_str(), Scaled(kWidestText, dpi));
            const SIZE button = {Scaled(kButton.cx, dpi), Scaled(kButton.cy, dpi)};
            const int width = std::max<int>(text.cx, Scaled(kNarrowest, dpi)) + 2 * margin;
            const int buttonTop = margin + text.cy + margin;
            AddControl(dialog, L"STATIC", shown.text.c_str(),
                       SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 100,
                       {margin, margin, width - margin, margin + text.cy}, font->Font());
            const HWND ok = AddControl(dialog, L"BUTTON", L"确定",
                                       BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK,
                                       {(width - button.cx) / 2, buttonTop, (width + button.cx) / 2,
                                        buttonTop + button.cy},
                                       font->Font());
            PlaceCentred(dialog, {width, buttonTop + button.cy + margin});
            ::SetFocus(ok);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            // OK, Enter, Esc and the close box (which the dialog turns into IDCANCEL) alike.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) ::EndDialog(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void ShowMessage(HWND owner, std::wstring_view message) {
    Message shown{std::wstring(message), std::nullopt};
    RunModalDialog(owner, MessageProcedure, reinterpret_cast<LPARAM>(&shown));
}

}  // namespace win32
