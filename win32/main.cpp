// Start-up of the window program on Windows: the executable's folder becomes the current
// directory (a file whose desktop folder cannot be found is saved there), then the window with
// its first roles and focus, shown centred, and the message loop until it is closed.
#include <windows.h>
// commctrl.h builds on windows.h.
#include <commctrl.h>

#include <cstdlib>
#include <new>

#include "form/form.h"
#include "win32/main_window.h"
#include "winapi/executable_folder.h"

namespace {

// Nothing can go on without memory.
[[noreturn]] void OutOfMemory() {
    std::_Exit(-1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::set_new_handler(OutOfMemory);
    ::SetCurrentDirectoryW(winapi::ExecutableFolder().c_str());
    // The themed controls of the manifest's common controls 6.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    form::ProgramState state;
    win32::MainWindow window(state);
    if (window.Handle() == nullptr) return EXIT_FAILURE;
    window.Show();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.HandleKey(message) || ::IsDialogMessageW(window.Handle(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
