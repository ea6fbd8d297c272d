/*
 * Runs a modal dialog from an in-memory template and gives dialog procedures two helpers:
 * AddControl makes a child control in a given font, and TextSize measures text before the controls
 * are laid out. RunModalDialog first disables every visible, enabled top-level window of this
 * thread except `owner`, then runs the dialog. Afterwards it enables exactly those windows again,
 * so a window that was already disabled stays disabled.
 */
#include "win32/modal_dialog.h"

#include <string_view>
#include <vector>

namespace win32 {

namespace {

// A dialog template with no controls, no menu, the standard dialog class and an empty caption.
struct alignas(DWORD) EmptyDialogTemplate {
    // The three zero WORDs after DLGTEMPLATE are the template's empty menu, default class and
    // empty caption. alignas(DWORD) keeps the template on the DWORD boundary that
    // DialogBoxIndirectParamW requires.
    DLGTEMPLATE dialog;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD caption = 0;
};

struct ThreadWindows {
    HWND owner;
    std::vector<HWND> disabled;
};

BOOL CALLBACK DisableOther(HWND window, LPARAM parameter) {
    auto& windows = *reinterpret_cast<ThreadWindows*>(parameter);
    if (window != windows.owner && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        windows.disabled.push_back(window);
    }
    return TRUE;
}

}  // namespace

INT_PTR RunModalDialog(HWND owner, DLGPROC procedure, LPARAM parameter) {
    // The control count stays zero, so the dialog starts empty and its procedure adds the
    // controls.
    EmptyDialogTemplate empty{};
    empty.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The dialog disables its owner itself; the program's other windows wait as well.
    ThreadWindows others{owner, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(&others));
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &empty.dialog,
                                                     owner, procedure, parameter);
    for (const HWND window : others.disabled) ::EnableWindow(window, TRUE);
    return result;
}

HWND AddControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                RECT place, HFONT font) {
    // Only edit boxes get the sunken client edge.
    const DWORD exStyle = std::wstring_view(className) == L"EDIT" ? WS_EX_CLIENTEDGE : 0;
    const HWND control = ::CreateWindowExW(
        exStyle, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

SIZE TextSize(HFONT font, const wchar_t* text, int wrapWidth) {
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(dc, font);
    RECT bounds{0, 0, wrapWidth, 0};
    // DT_CALCRECT draws nothing and writes the text's extent into bounds. A zero wrapWidth
    // measures one line; otherwise lines break at wrapWidth as they would in an edit control.
    const UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS |
                        (wrapWidth > 0 ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
    ::DrawTextW(dc, text, -1, &bounds, format);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace win32
