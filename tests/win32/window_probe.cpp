// A test's hands and eyes inside a wine session, where xdotool can neither type Chinese reliably
// nor read a window's text:
//   window_probe type TEXT      types TEXT into the focused control as Unicode key events
//   window_probe text CAPTION   prints the static text of the dialog captioned CAPTION
//   window_probe program        prints the G-code box of the program's window
//   window_probe fits           prints the window's client size and fails when a control
//                               reaches beyond it
//   window_probe caret          prints where the G-code box's caret is, in UTF-16 units
//   window_probe menu           fails unless a context menu is shown
//   window_probe preview        prints the texts of the toolpath preview's panel
//   window_probe problem        prints the screen point "X Y" in the middle of the first line
//                               of the preview's problem list; fails when it is not shown
//   window_probe button CAPTION prints the screen point "X Y" in the middle of the window's
//                               button captioned CAPTION
//   window_probe title          prints the preview's title
//   window_probe view           prints the top view's place on the screen: "X Y WIDTH HEIGHT"
// Texts are printed as UTF-8, byte for byte (CR LF kept). Exits 1 when the window is missing.
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kWindowClass[] = L"contour-gcode";

void Print(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          length, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()),
                &written, nullptr);
}

std::wstring TextOf(HWND window) {
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

bool IsClass(HWND window, const wchar_t* name) {
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    return ::lstrcmpiW(className, name) == 0;
}

int Type(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (const wchar_t unit : text) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
}

int DialogText(const std::wstring& caption) {
    const HWND dialog = ::FindWindowW(L"#32770", caption.c_str());
    if (dialog == nullptr) return 1;
    for (const HWND child : Children(dialog)) {
        if (IsClass(child, L"Static")) Print(TextOf(child));
    }
    return 0;
}

HWND ProgramBox() {
    const HWND window = ::FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) return nullptr;
    for (const HWND child : Children(window)) {
        if (IsClass(child, L"contour-gcode-program")) return child;
    }
    return nullptr;
}

int Program() {
    const HWND box = ProgramBox();
    if (box == nullptr) return 1;
    Print(TextOf(box));
    return 0;
}

int Caret() {
    const HWND box = ProgramBox();
    if (box == nullptr) return 1;
    DWORD start = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    Print(std::to_wstring(start) + L"\n");
    return 0;
}

int Menu() {
    const HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? 0 : 1;
}

HWND Preview() {
    const HWND preview = ::FindWindowW(L"contour-gcode-preview", nullptr);
    return preview != nullptr && ::IsWindowVisible(preview) ? preview : nullptr;
}

int PreviewTexts() {
    const HWND preview = Preview();
    if (preview == nullptr) return 1;
    for (const HWND child : Children(preview)) {
        if (IsClass(child, L"Static")) Print(TextOf(child) + L"\n");
    }
    return 0;
}

int Problem() {
    const HWND preview = Preview();
    if (preview == nullptr) return 1;
    for (const HWND child : Children(preview)) {
        if (!IsClass(child, L"ListBox") || !::IsWindowVisible(child)) continue;
        RECT item{};
        if (::SendMessageW(child, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
            return 1;
        }
        POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ::ClientToScreen(child, &middle);
        Print(std::to_wstring(middle.x) + L" " + std::to_wstring(middle.y) + L"\n");
        return 0;
    }
    return 1;
}

int ButtonPoint(const std::wstring& caption) {
    const HWND window = ::FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) return 1;
    for (const HWND child : Children(window)) {
        if (!IsClass(child, L"Button") || TextOf(child) != caption) continue;
        RECT place{};
        ::GetWindowRect(child, &place);
        Print(std::to_wstring((place.left + place.right) / 2) + L" " +
              std::to_wstring((place.top + place.bottom) / 2) + L"\n");
        return 0;
    }
    return 1;
}

int PreviewTitle() {
    const HWND preview = ::FindWindowW(L"contour-gcode-preview", nullptr);
    if (preview == nullptr) return 1;
    Print(TextOf(preview) + L"\n");
    return 0;
}

int TopView() {
    const HWND preview = Preview();
    if (preview == nullptr) return 1;
    for (const HWND child : Children(preview)) {
        if (!IsClass(child, L"contour-gcode-picture")) continue;
        RECT place{};
        ::GetWindowRect(child, &place);
        Print(std::to_wstring(place.left) + L" " + std::to_wstring(place.top) + L" " +
              std::to_wstring(place.right - place.left) + L" " +
              std::to_wstring(place.bottom - place.top) + L"\n");
        return 0;
    }
    return 1;
}

int Fits() {
    const HWND window = ::FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) return 1;
    RECT client{};
    ::GetClientRect(window, &client);
    Print(std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) + L"\n");
    int status = 0;
    for (const HWND child : Children(window)) {
        RECT place{};
        ::GetWindowRect(child, &place);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        if (place.left < 0 || place.top < 0 || place.right > client.right ||
            place.bottom > client.bottom || place.right <= place.left ||
            place.bottom <= place.top) {
            Print(L"outside the client area: " + TextOf(child) + L"\n");
            status = 1;
        }
    }
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Sizes in the program's own pixels, not scaled for a program that knows no DPI.
    ::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const std::wstring argument = argc > 2 ? argv[2] : L"";
    if (command == L"type") return Type(argument);
    if (command == L"text") return DialogText(argument);
    if (command == L"program") return Program();
    if (command == L"fits") return Fits();
    if (command == L"caret") return Caret();
    if (command == L"menu") return Menu();
    if (command == L"preview") return PreviewTexts();
    if (command == L"problem") return Problem();
    if (command == L"button") return ButtonPoint(argument);
    if (command == L"title") return PreviewTitle();
    if (command == L"view") return TopView();
    return 2;
}
