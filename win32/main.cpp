// Start-up of the window program on Windows: the executable's folder becomes the current
// directory (a file whose desktop folder cannot be found is saved there), then the window with
// its first roles and focus, shown centred, the program file named on the command line opened
// into it, and the message loop until it is closed.
#include <windows.h>
// commctrl.h builds on windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "form/form.h"
#include "win32/main_window.h"
#include "winapi/executable_folder.h"

namespace {

// The file named first on the command line, made absolute in the folder the program was
// started in; empty when none is named.
std::filesystem::path FileArgument() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::filesystem::path file;
    if (arguments != nullptr && count > 1 && arguments[1][0] != L'\0') {
        std::error_code error;
        file = std::filesystem::absolute(arguments[1], error);
        if (error) file = arguments[1];
    }
    ::LocalFree(arguments);
    return file;
}

// Nothing can go on without memory.
[[noreturn]] void OutOfMemory() {
    std::_Exit(-1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::set_new_handler(OutOfMemory);
    const std::filesystem::path file = FileArgument();
    ::SetCurrentDirectoryW(winapi::ExecutableFolder().c_str());
    // The themed controls of the manifest's common controls 6.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    form::ProgramState state;
    win32::MainWindow window(state);
    if (window.Handle() == nullptr) return EXIT_FAILURE;
    window.Show();
    // Opened once the window is on the screen, so that a message has it to stand over.
    if (!file.empty()) window.OpenFile(file);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.HandleKey(message) || ::IsDialogMessageW(window.Handle(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
