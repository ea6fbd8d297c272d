// Start-up: Qt's own dialogs in Chinese, the executable's folder becomes the current directory
// (a file whose desktop folder cannot be found is saved there), then the state, the hidden window
// with its first roles and focus, the window shown centred, the file named on the command line
// opened into it, and the event loop until it is closed.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/main_window.h"
#include "app/qt_texts.h"

namespace {

// Nothing can go on without memory: say so and end with exit code -1.
[[noreturn]] void OutOfMemory() {
    std::fputs("contour-gcode: 内存不足，程序无法继续。\n", stderr);
    std::_Exit(-1);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(OutOfMemory);
    try {
        QApplication application(argc, argv);  // takes Qt's own options out of argv
        app::InstallQtTexts(application);
        // A relative name means the folder the program was started in.
        const std::filesystem::path file =
            argc > 1 ? std::filesystem::absolute(argv[1]) : std::filesystem::path();
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        app::ProgramState state;
        app::MainWindow window(state);
        window.ShowCentred();
        // Opened once the window is on the screen, so that a message has it to stand over.
        if (!file.empty())
            QTimer::singleShot(0, &window, [&window, &file] { window.OpenFile(file); });
        return application.exec();
    } catch (const std::bad_alloc&) {  // Qt's containers report a failed allocation this way
        OutOfMemory();
    }
}
