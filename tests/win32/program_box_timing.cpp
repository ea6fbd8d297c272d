// How the window program's G-code box, a standard multi-line edit control, holds a large
// CAM-like program under wine, and what the preview's reading and frame cost for it: for a
// program of the megabytes given (10 unless told), the time to put it in the box, read it back,
// type a key in its middle, page down, jump to its end, find the caret's line and a line's
// start; the time from handing the text to the reading thread to the reading posted, and how
// long the window's thread worked for that hand-over; a top-view frame at the fitted view and
// zoomed 1000 times; and the process's memory. For comparison, the same text put into a rich
// edit control (RICHEDIT50W in plain-text mode), typed in and paged. A report, not a test: it
// asserts nothing about time.
//
// Usage: program_box_timing [MEGABYTES [--boxes]]   (--boxes: the two controls only; needs a
//                                                    display: the window is real)
#include <windows.h>
// psapi.h builds on windows.h.
#include <psapi.h>
#include <richedit.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "form/controls.h"
#include "form/form.h"
#include "scene/background_reader.h"
#include "scene/top_view.h"
#include "win32/kai_font.h"
#include "win32/main_window.h"
#include "win32/picture_painter.h"
#include "win32/window_text.h"
#include "winapi/wide_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

template <class Work>
double Timed(Work work) {
    const auto start = Clock::now();
    work();
    return Milliseconds(start);
}

// Short feeds over a surface, as CAM output has them: about 30 bytes a line.
gcode::CodePageText CamProgram(std::size_t bytes) {
    gcode::CodePageText program = "G21 G90 G17 G54\r\nG0 Z5\r\nG0 X0 Y0\r\nG1 Z-1 F1200\r\n";
    program.reserve(bytes + 64);
    char line[64];
    for (std::size_t i = 0; program.size() < bytes; ++i) {
        const double x = static_cast<double>(i % 1000) * 0.1;
        const double y = static_cast<double>(i / 1000) * 0.1;
        const double z = -1 - 0.5 * std::sin(x * 0.1) * std::cos(y * 0.1);
        const int length = std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.3f\r\n",
                                         i / 1000 % 2 == 0 ? x : 100 - x, y, z);
        program.append(line, static_cast<std::size_t>(length));
    }
    program += "M30\r\n";
    return program;
}

double MegabytesInUse() {
    PROCESS_MEMORY_COUNTERS counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage) / (1024 * 1024);
}

HWND ProgramBox(HWND window) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        if (::lstrcmpiW(className, L"Edit") == 0 &&
            (::GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) != 0) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    const bool boxesOnly = argc > 2 && std::string(argv[2]) == "--boxes";
    const gcode::CodePageText program = CamProgram(megabytes * 1024 * 1024);
    std::printf("G-code box and preview, %zu MB CAM-like program (%zu bytes):\n", megabytes,
                program.size());
    std::printf("  memory before                 %8.0f MB\n", MegabytesInUse());

    const win32::GdiPlusSession session;
    form::ProgramState state;
    win32::MainWindow window(state);
    if (window.Handle() == nullptr) return EXIT_FAILURE;
    window.Show();
    const HWND box = ProgramBox(window.Handle());
    const auto report = [](const char* what, double milliseconds) {
        std::printf("  %-30s%8.1f ms\n", what, milliseconds);
    };
    report("put in the box", Timed([&] {
               window.ReplaceBox(form::Control::ProgramBox, program);
               ::UpdateWindow(box);
           }));
    std::printf("  memory with the box full      %8.0f MB\n", MegabytesInUse());
    std::wstring text;
    report("read back (WM_GETTEXT)", Timed([&] { text = win32::WindowText(box); }));
    const auto middle = static_cast<WPARAM>(text.size() / 2);
    ::SendMessageW(box, EM_SETSEL, middle, static_cast<LPARAM>(middle));
    report("type a key in the middle", Timed([&] {
               ::SendMessageW(box, WM_CHAR, L'X', 0);
               ::UpdateWindow(box);
           }));
    report("page down", Timed([&] {
               ::SendMessageW(box, WM_VSCROLL, SB_PAGEDOWN, 0);
               ::UpdateWindow(box);
           }));
    report("to the end (Ctrl+End)", Timed([&] {
               ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(-1), -1);
               ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
               ::UpdateWindow(box);
           }));
    LRESULT lastLine = 0;
    report("the caret's line", Timed([&] {
               lastLine = ::SendMessageW(box, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
           }));
    report("the last line's start",
           Timed([&] { ::SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0); }));

    // The rich edit control beside it, for comparison.
    ::LoadLibraryW(L"msftedit.dll");
    const HWND rich = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, 0, 0,
        312, 432, window.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (rich != nullptr) {
        ::SendMessageW(rich, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
        ::SendMessageW(rich, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        report("rich edit: put in", Timed([&] {
                   ::SetWindowTextW(rich, text.c_str());
                   ::UpdateWindow(rich);
               }));
        ::SendMessageW(rich, EM_SETSEL, middle, static_cast<LPARAM>(middle));
        report("rich edit: type a key", Timed([&] {
                   ::SendMessageW(rich, WM_CHAR, L'X', 0);
                   ::UpdateWindow(rich);
               }));
        report("rich edit: page down", Timed([&] {
                   ::SendMessageW(rich, WM_VSCROLL, SB_PAGEDOWN, 0);
                   ::UpdateWindow(rich);
               }));
        std::printf("  memory with both full         %8.0f MB\n", MegabytesInUse());
        ::DestroyWindow(rich);
    }
    if (boxesOnly) {
        window.Close();
        return 0;
    }

    // The reading as the preview starts it: the window's thread copies the box's text and hands
    // it over; the reading thread converts, reads and builds the picture.
    std::mutex mutex;
    std::condition_variable done;
    scene::SharedReading reading;
    scene::BackgroundReader reader([&](scene::SharedReading posted) {
        const std::lock_guard lock(mutex);
        reading = std::move(posted);
        done.notify_one();
    });
    const auto start = Clock::now();
    report("hand-over on the window thread", Timed([&] {
               reader.Read([copy = win32::WindowText(box)] { return winapi::WideToText(copy); },
                           6.0);
           }));
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return reading != nullptr; });
    }
    report("to the full picture", Milliseconds(start));
    std::printf("  moves                         %8zu\n", reading->toolpath.moves.size());
    std::printf("  memory with the reading       %8.0f MB\n", MegabytesInUse());

    const win32::KaiFont kai(USER_DEFAULT_SCREEN_DPI, 14);
    const auto font = win32::GdiPlusFont(kai);
    const scene::Size size{784, 534};
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateBitmap(784, 534, 1, 32, nullptr);
    const HGDIOBJ previous = ::SelectObject(dc, bitmap);
    const scene::ViewTransform fitted = scene::FitTransform(*reading->scene.bounds, size);
    for (const double zoom : {1.0, 1000.0}) {
        const scene::ViewTransform view =
            scene::Apply(fitted, scene::ZoomAbout({}, {392, 267}, std::log(zoom) / std::log(1.25)));
        const double frame = Timed([&] {
            Gdiplus::Graphics graphics(dc);
            win32::PaintPicture(graphics, scene::TopViewPicture(reading->scene, size, view, {}),
                                Gdiplus::RectF(0, 0, 784, 534), *font);
        });
        std::printf("  top-view frame, zoom %-6.0f   %8.1f ms\n", zoom, frame);
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    window.Close();
    return 0;
}
