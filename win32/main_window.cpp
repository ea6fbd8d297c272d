#include "win32/main_window.h"

// commctrl.h and shlobj.h build on windows.h.
#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>

#include "form/dialog_texts.h"
#include "opening/program_file.h"
#include "win32/dpi.h"
#include "win32/message_box.h"
#include "win32/name_dialog.h"
#include "win32/open_file_dialog.h"
#include "win32/program_box.h"
#include "win32/window_class.h"
#include "win32/window_object.h"
#include "win32/window_placement.h"
#include "win32/window_text.h"
#include "winapi/wide_text.h"

namespace win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"contour-gcode";
// Control IDs: the row of form::kControls plus this; the frames of the parameter boxes have
// their own range. Both stay clear of IDOK and IDCANCEL, which the dialog manager sends itself.
constexpr int kFirstControlId = 100;
constexpr int kFirstFrameId = 200;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kProgramBoxSubclass = 1;

// The G-code box's context menu: the edit box's own entries, then the preview.
enum MenuEntry : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll, kPreview };

struct ChildStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

// How each kind of control is made. A parameter box is an edit box one line high without a
// border, centred in a white frame, so that its line sits in the middle of the place.
ChildStyle StyleOf(form::ControlKind kind) {
    switch (kind) {
        case form::ControlKind::Label:
            return {L"STATIC", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0};
        case form::ControlKind::ParameterBox:
            return {L"EDIT", ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 0};
        case form::ControlKind::ProgramBox:
            // The standard edit box freezes the window for minutes on a CAM program of some
            // megabytes; this one paints only the lines in sight.
            return {kProgramBoxClass, WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
        case form::ControlKind::Button:
            return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    }
    return {L"STATIC", 0, 0};
}

RECT Scaled(const form::Rect& place, UINT dpi) {
    const int left = win32::Scaled(place.x, dpi);
    const int top = win32::Scaled(place.y, dpi);
    return {left, top, left + win32::Scaled(place.width, dpi),
            top + win32::Scaled(place.height, dpi)};
}

std::size_t RowOf(form::Control control) {
    const auto row =
        std::find_if(form::kControls.begin(), form::kControls.end(),
                     [control](const form::ControlSpec& row) { return row.control == control; });
    return static_cast<std::size_t>(row - form::kControls.begin());
}

}  // namespace

MainWindow::MainWindow(form::ProgramState& state) : form_(*this, state) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(kWindowClass, Procedure, WindowKind::Dialog);
    RegisterProgramBox();
    // Hidden, with an empty title; placed and sized once its dots per inch are known.
    window_ = ::CreateWindowExW(0, kWindowClass, L"", kStyle, 0, 0, 0, 0, nullptr, nullptr,
                                instance, this);
    if (window_ == nullptr) return;
    CreateControls();
    ::SetWindowSubclass(Find(form::Control::ProgramBox), ProgramBoxProcedure, kProgramBoxSubclass,
                        reinterpret_cast<DWORD_PTR>(this));
    Lay(::GetDpiForWindow(window_));
    ::DragAcceptFiles(window_, TRUE);
    form_.Start();
}

bool MainWindow::OpenFile(const std::filesystem::path& path) {
    const bool opened = form_.Open(path);
    if (preview_) preview_->NameFile(form_.OpenFile());
    return opened;
}

void MainWindow::ChooseFile() {
    // "G代码文件 (*.nc;*.ngc;…)", then every file.
    std::wstring patterns;
    for (const std::string_view ending : opening::kProgramFileEndings) {
        if (!patterns.empty()) patterns += L';';
        patterns += L"*." + winapi::Utf8ToWideReplacing(ending);
    }
    const std::optional<std::filesystem::path> chosen =
        ChooseFileToOpen(window_, winapi::Utf8ToWideReplacing(form::kOpenCaption),
                         winapi::Utf8ToWideReplacing(form::kProgramFilesFilter), patterns,
                         form_.OpenFile().parent_path());
    if (chosen) OpenFile(*chosen);
}

void MainWindow::OpenDroppedFile(HDROP drop) {
    // The first file of those dropped: the box holds one program.
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring file(length + 1, L'\0');
    ::DragQueryFileW(drop, 0, file.data(), length + 1);
    ::DragFinish(drop);
    file.resize(length);
    if (file.empty()) return;
    ::SetForegroundWindow(window_);  // a question or a message stands over the window
    OpenFile(file);
}

MainWindow::~MainWindow() {
    if (::IsWindow(window_)) ::DestroyWindow(window_);
}

void MainWindow::TogglePreview() {
    if (!preview_) {
        preview_ = std::make_unique<PreviewWindow>(window_, Find(form::Control::ProgramBox),
                                                   Find(form::Control::ToolDiameterBox));
        preview_->NameFile(form_.OpenFile());
    }
    // Where the parameter boxes and buttons are on the screen: the preview leaves them in sight.
    RECT controls{};
    for (std::size_t row = 0; row < form::kControls.size(); ++row) {
        const form::ControlKind kind = form::kControls[row].kind;
        if (kind != form::ControlKind::ParameterBox && kind != form::ControlKind::Button) continue;
        RECT place{};
        ::GetWindowRect(boxFrames_[row] != nullptr ? boxFrames_[row] : children_[row], &place);
        ::UnionRect(&controls, &controls, &place);
    }
    preview_->Toggle(controls);
}

LRESULT CALLBACK MainWindow::ProgramBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    if (message == WM_CONTEXTMENU) {
        reinterpret_cast<MainWindow*>(self)->ShowProgramBoxMenu(lParam);
        return 0;
    }
    if (message == WM_SETTEXT) {
        // The box reports no EN_CHANGE for text set by the program (generated,
        // opened): told here, the preview follows whatever changes the box.
        const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
        reinterpret_cast<MainWindow*>(self)->BoxChanged();
        return result;
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(box, ProgramBoxProcedure, kProgramBoxSubclass);
    const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
    // The box tells nobody when its caret moves; what can move it is followed here.
    switch (message) {
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case EM_SETSEL:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case EM_UNDO: {
            auto& window = *reinterpret_cast<MainWindow*>(self);
            if (window.preview_) window.preview_->FollowCaret();
            break;
        }
        default:
            break;
    }
    return result;
}

void MainWindow::BoxChanged() {
    if (preview_) preview_->BoxChanged();
}

void MainWindow::ShowProgramBoxMenu(LPARAM at) {
    const HWND box = Find(form::Control::ProgramBox);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const bool selected = start != end;
    const bool editable = (::GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY) == 0;
    const auto enabled = [](bool on) { return static_cast<UINT>(on ? MF_ENABLED : MF_GRAYED); };
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, enabled(editable && ::SendMessageW(box, EM_CANUNDO, 0, 0) != 0), kUndo,
                  L"撤销(&U)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, enabled(editable && selected), kCut, L"剪切(&T)");
    ::AppendMenuW(menu, enabled(selected), kCopy, L"复制(&C)");
    ::AppendMenuW(menu, enabled(editable && ::IsClipboardFormatAvailable(CF_UNICODETEXT)), kPaste,
                  L"粘贴(&P)");
    ::AppendMenuW(menu, enabled(editable && selected), kDelete, L"删除(&D)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, enabled(::GetWindowTextLengthW(box) > 0), kSelectAll, L"全选(&A)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_ENABLED, kPreview, L"刀路预览(&P)\tF5");
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {  // from the keyboard: at the box's corner
        place = {0, 0};
        ::ClientToScreen(box, &place);
    }
    ::SetFocus(box);
    const auto chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, place.x, place.y, 0, box, nullptr));
    ::DestroyMenu(menu);
    switch (chosen) {
        case kUndo:
            ::SendMessageW(box, EM_UNDO, 0, 0);
            break;
        case kCut:
            ::SendMessageW(box, WM_CUT, 0, 0);
            break;
        case kCopy:
            ::SendMessageW(box, WM_COPY, 0, 0);
            break;
        case kPaste:
            ::SendMessageW(box, WM_PASTE, 0, 0);
            break;
        case kDelete:
            ::SendMessageW(box, WM_CLEAR, 0, 0);
            break;
        case kSelectAll:
            ::SendMessageW(box, EM_SETSEL, 0, -1);
            break;
        case kPreview:
            TogglePreview();
            break;
        default:
            break;
    }
}

void MainWindow::CreateControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (std::size_t row = 0; row < form::kControls.size(); ++row) {
        const form::ControlSpec& description = form::kControls[row];
        const ChildStyle style = StyleOf(description.kind);
        const int id = kFirstControlId + static_cast<int>(row);
        children_[row] =
            ::CreateWindowExW(style.exStyle, style.className,
                              winapi::Utf8ToWideReplacing(description.firstText).c_str(),
                              WS_CHILD | WS_VISIBLE | style.style, 0, 0, 0, 0, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (description.kind == form::ControlKind::ParameterBox ||
            description.kind == form::ControlKind::ProgramBox) {
            ::SendMessageW(children_[row], EM_SETLIMITTEXT, 0, 0);  // no length limit
        }
        if (description.kind == form::ControlKind::ParameterBox) {
            // Made after its edit box, so below it; a click on the white around the line puts
            // the focus in the box.
            boxFrames_[row] = ::CreateWindowExW(
                WS_EX_CLIENTEDGE, L"STATIC", L"",
                WS_CHILD | WS_VISIBLE | SS_NOTIFY | WS_CLIPSIBLINGS, 0, 0, 0, 0, window_,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstFrameId + row)), instance,
                nullptr);
        }
    }
}

void MainWindow::Lay(UINT dpi) {
    // The old font is deleted only once no control uses it any more.
    auto font = std::make_unique<KaiFont>(dpi);
    const int edge = ::GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    for (std::size_t row = 0; row < form::kControls.size(); ++row) {
        const RECT place = Scaled(form::kControls[row].place, dpi);
        if (boxFrames_[row] != nullptr) {
            Place(boxFrames_[row], place);
            const int top = place.top + (place.bottom - place.top - font->LineHeight()) / 2;
            Place(children_[row],
                  {place.left + edge, top, place.right - edge, top + font->LineHeight()});
        } else {
            Place(children_[row], place);
        }
        ::SendMessageW(children_[row], WM_SETFONT, font->Handle(), TRUE);
    }
    font_ = std::move(font);
}

void MainWindow::Show() {
    // The form's outer size, or more where the frame leaves less client area than it needs.
    const UINT dpi = ::GetDpiForWindow(window_);
    const SIZE needed = FrameSize(
        window_, {win32::Scaled(form::kClientWidth, dpi), win32::Scaled(form::kClientHeight, dpi)});
    const SIZE frame = {std::max<LONG>(needed.cx, win32::Scaled(form::kOuterWidth, dpi)),
                        std::max<LONG>(needed.cy, win32::Scaled(form::kOuterHeight, dpi))};
    Place(window_, CentredOnWorkArea(frame));
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

bool MainWindow::HandleKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (preview_ && preview_->HandleKey(message)) return true;
    const bool inWindow = message.hwnd == window_ || ::IsChild(window_, message.hwnd) != FALSE;
    const auto held = [](int virtualKey) { return (::GetKeyState(virtualKey) & 0x8000) != 0; };
    if (message.wParam == VK_F5 && inWindow) {
        TogglePreview();
        return true;
    }
    const bool inPreview = preview_ && (message.hwnd == preview_->Handle() ||
                                        ::IsChild(preview_->Handle(), message.hwnd) != FALSE);
    if (message.wParam == 'O' && held(VK_CONTROL) && !held(VK_MENU) && !held(VK_SHIFT) &&
        (inWindow || inPreview)) {
        ChooseFile();
        return true;
    }
    form::Key key;
    switch (message.wParam) {
        case VK_TAB:
            key = form::Key::Tab;
            break;
        case VK_RETURN:
            key = form::Key::Enter;
            break;
        case VK_ESCAPE:
            key = form::Key::Escape;
            break;
        default:
            return false;
    }
    const std::optional<form::Control> focused = ControlOf(message.hwnd);
    if (!focused) return false;
    const form::Modifiers modifiers{held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU)};
    if (form_.HandleWindowKey(key, modifiers, *focused) == form::KeyOutcome::PassedOn) {
        // Straight to the control: the dialog manager would take Enter or Tab for itself.
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

gcode::CodePageText MainWindow::ReadBox(form::Control box) const {
    // The box keeps its line breaks as CR LF already.
    return winapi::WideToText(WindowText(Find(box)));
}

void MainWindow::ReplaceBox(form::Control box, const gcode::CodePageText& text) {
    const HWND edit = Find(box);
    ::SetWindowTextW(edit, winapi::TextToWide(text).c_str());
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void MainWindow::MoveFocus(form::Control control) {
    // Not WM_NEXTDLGCTL, which would select the whole text of an edit box.
    ::SetFocus(Find(control));
}

void MainWindow::SetDefaultButton(form::Control button) {
    ::SendMessageW(window_, DM_SETDEFID, kFirstControlId + RowOf(button), 0);
}

void MainWindow::PressButton(form::Control button) {
    // As the dialog manager reports a default button pressed by Enter: the focus stays.
    ::SendMessageW(window_, WM_COMMAND, MAKEWPARAM(kFirstControlId + RowOf(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(Find(button)));
}

void MainWindow::ShowMessage(const form::Message& message) {
    win32::ShowMessage(window_, winapi::Utf8ToWideReplacing(message.text) + message.file.native());
}

bool MainWindow::Confirm(std::string_view question) {
    return win32::Confirm(window_, winapi::Utf8ToWideReplacing(question));
}

bool MainWindow::AskText(std::string_view title, std::string_view initial,
                         gcode::CodePageText& target) {
    const std::optional<std::wstring> answer = win32::AskText(
        window_, winapi::Utf8ToWideReplacing(title.empty() ? form::kUntitledQuestion : title),
        winapi::Utf8ToWideReplacing(initial));
    if (!answer) return false;
    target = winapi::WideToText(*answer);
    return true;
}

std::filesystem::path MainWindow::DesktopFolder() const {
    // Looked up, not checked and never created: a missing desktop fails the save visibly.
    PWSTR folder = nullptr;
    std::filesystem::path desktop;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DONT_VERIFY, nullptr, &folder))) {
        desktop = folder;
    }
    ::CoTaskMemFree(folder);
    return desktop;
}

std::filesystem::path MainWindow::FileSystemName(const gcode::CodePageText& name) const {
    return winapi::TextToWide(name);
}

void MainWindow::Close() {
    ::DestroyWindow(window_);
}

HWND MainWindow::Find(form::Control control) const {
    return children_[RowOf(control)];
}

std::optional<form::Control> MainWindow::ControlOf(HWND child) const {
    for (std::size_t row = 0; row < form::kControls.size(); ++row) {
        if (children_[row] == child) return form::kControls[row].control;
    }
    return std::nullopt;
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<MainWindow>(window, message, lParam);
    if (self == nullptr) return ::DefDlgProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) self->window_ = window;
    return self->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (HIWORD(wParam) == EN_CHANGE &&
                (id == kFirstControlId + static_cast<int>(RowOf(form::Control::ProgramBox)) ||
                 id == kFirstControlId + static_cast<int>(RowOf(form::Control::ToolDiameterBox)))) {
                BoxChanged();
            } else if (id >= kFirstFrameId && HIWORD(wParam) == STN_CLICKED) {
                ::SetFocus(children_[static_cast<std::size_t>(id - kFirstFrameId)]);
            } else if (id == kFirstControlId +
                                 static_cast<int>(RowOf(form::Control::GenerateButton)) &&
                       HIWORD(wParam) == BN_CLICKED) {
                form_.Generate();
                if (preview_) preview_->NameFile(form_.OpenFile());
            } else if (id == kFirstControlId + static_cast<int>(RowOf(form::Control::SaveButton)) &&
                       HIWORD(wParam) == BN_CLICKED) {
                form_.Save();
            }
            return 0;  // IDOK and IDCANCEL from the dialog manager mean nothing here
        }
        case WM_CTLCOLORSTATIC:
            // The frames of the parameter boxes are white, like the boxes they hold.
            if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) >= kFirstFrameId) {
                return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
            }
            break;
        case WM_DPICHANGED: {
            Lay(HIWORD(wParam));
            TakeSuggestedFrame(window_, lParam);
            return 0;
        }
        case WM_DROPFILES:
            OpenDroppedFile(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_CLOSE:  // the close box, the system menu, Alt+F4: no question
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefDlgProcW(window_, message, wParam, lParam);
}

}  // namespace win32
