// How the window program's G-code box holds a large CAM-like program under wine, and what the
// preview's reading and frame cost for it: for a program of the megabytes given (10 unless
// told), the time to put it in the box, read it back, type a key in its middle, page down, jump
// to its end, select a line by its number as the preview does, and find the caret's line; the
// time from handing the text to the reading thread to the reading posted, and how long the
// window's thread worked for that hand-over; a top-view frame at the fitted view and zoomed 1000
// times; and the process's memory. With --compare, the same for the standard multi-line edit
// control and a rich edit control (RICHEDIT50W in plain-text mode) in the box's place instead.
// A report, not a test: it asserts nothing about time.
//
// Usage: program_box_timing [MEGABYTES [--compare edit|rich]]   (needs a display: the window is
//                                                                 real)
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
#include "win32/program_box.h"
#include "win32/window_text.h"
#include "winapi/wide_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The time the window's thread spent on the CPU, in milliseconds (to the system clock's tick):
// on a busy computer the wall time says more about the others than about the box.
double ThreadMilliseconds() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10'000;
}

struct Spent {
    double wall;
    double thread;
};

template <class Work>
Spent Timed(Work work) {
    const auto start = Clock::now();
    const double thread = ThreadMilliseconds();
    work();
    return {Milliseconds(start), ThreadMilliseconds() - thread};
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
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, 64);
        if (::lstrcmpiW(className, win32::kProgramBoxClass) == 0) return child;
    }
    return nullptr;
}

void Report(const char* what, Spent spent) {
    std::printf("  %-30s%8.1f ms   (thread %6.0f ms)\n", what, spent.wall, spent.thread);
    std::fflush(stdout);  // a run of minutes shows its figures as they come
}

// What the operator and the preview do with the box, each timed up to the box painted again.
void MeasureBox(HWND box, const std::wstring& text) {
    Report("put in the box", Timed([&] {
               ::SetWindowTextW(box, text.c_str());
               ::UpdateWindow(box);
           }));
    std::printf("  memory with the box full      %8.0f MB\n", MegabytesInUse());
    Report("read back (WM_GETTEXT)", Timed([&] { (void)win32::WindowText(box); }));
    const auto middle = static_cast<WPARAM>(text.size() / 2);
    ::SendMessageW(box, EM_SETSEL, middle, static_cast<LPARAM>(middle));
    Report("type a key in the middle", Timed([&] {
               ::SendMessageW(box, WM_CHAR, L'X', 0);
               ::UpdateWindow(box);
           }));
    Report("page down", Timed([&] {
               ::SendMessageW(box, WM_VSCROLL, SB_PAGEDOWN, 0);
               ::UpdateWindow(box);
           }));
    Report("to the end (Ctrl+End)", Timed([&] {
               ::SendMessageW(box, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
               ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
               ::UpdateWindow(box);
           }));
    LRESULT lastLine = 0;
    Report("the caret's line", Timed([&] {
               lastLine = ::SendMessageW(box, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
           }));
    Report("select a line by its number", Timed([&] {
               const auto line = static_cast<WPARAM>(lastLine / 3);
               const LRESULT start = ::SendMessageW(box, EM_LINEINDEX, line, 0);
               const LRESULT length =
                   ::SendMessageW(box, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
               ::SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(start + length), start);
               ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
               ::UpdateWindow(box);
           }));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    const std::string compared = argc > 3 && std::string(argv[2]) == "--compare" ? argv[3] : "";
    const gcode::CodePageText program = CamProgram(megabytes * 1024 * 1024);
    const std::wstring text = winapi::TextToWide(program);
    const win32::GdiPlusSession session;
    form::ProgramState state;
    win32::MainWindow window(state);
    if (window.Handle() == nullptr) return EXIT_FAILURE;
    window.Show();
    HWND box = ProgramBox(window.Handle());
    if (!compared.empty()) {
        // The control compared, in the box's place.
        ::LoadLibraryW(L"msftedit.dll");
        RECT place{};
        ::GetWindowRect(box, &place);
        ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
        ::ShowWindow(box, SW_HIDE);
        box = ::CreateWindowExW(
            WS_EX_CLIENTEDGE, compared == "rich" ? MSFTEDIT_CLASS : L"EDIT", L"",
            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                WS_VSCROLL,
            place.left, place.top, place.right - place.left, place.bottom - place.top,
            window.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (box == nullptr) return EXIT_FAILURE;
        if (compared == "rich") ::SendMessageW(box, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
        ::SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    }
    std::printf("%s, %zu MB CAM-like program (%zu bytes):\n",
                compared.empty()     ? "G-code box and preview"
                : compared == "rich" ? "Rich edit control"
                                     : "Standard edit control",
                megabytes, program.size());
    std::printf("  memory before                 %8.0f MB\n", MegabytesInUse());
    MeasureBox(box, text);
    if (!compared.empty()) {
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
    Report("hand-over on the window thread", Timed([&] {
               reader.Read([copy = win32::WindowText(box)] { return winapi::WideToText(copy); },
                           6.0);
           }));
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return reading != nullptr; });
    }
    std::printf("  to the full picture           %8.1f ms\n", Milliseconds(start));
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
        const double frame =
            Timed([&] {
                Gdiplus::Graphics graphics(dc);
                win32::PaintPicture(graphics, scene::TopViewPicture(reading->scene, size, view, {}),
                                    Gdiplus::RectF(0, 0, 784, 534), *font);
            }).wall;
        std::printf("  top-view frame, zoom %-6.0f   %8.1f ms\n", zoom, frame);
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    window.Close();
    return 0;
}
