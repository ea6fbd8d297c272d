#include <windows.h>
// shellapi.h builds on windows.h.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "cli/exit_status.h"
#include "cli/process.h"
#include "winapi/executable_folder.h"

namespace cli {

namespace {

std::string ToUtf8(std::wstring_view wide) {
    const int wideLength = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

// What follows the program's name on this process's command line, as it was written (CreateProcess
// passes it on unchanged): the name ends at its closing quote, or at the first blank.
std::wstring_view ArgumentsAfterName(std::wstring_view commandLine) {
    const std::size_t end = commandLine.starts_with(L'"') ? commandLine.find(L'"', 1)
                                                          : commandLine.find_first_of(L" \t");
    return end == std::wstring_view::npos ? std::wstring_view() : commandLine.substr(end + 1);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
    // The narrow argv holds the ANSI code page and loses every other character.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path NativePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void PrintErrorLine(std::string_view utf8) {
    const std::string line = std::string(utf8) + "\n";
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console shows UTF-16 whatever its code page.
        int length = ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                           nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                              length);
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteAll(stderr, line);
    }
}

std::FILE* OpenForReading(const std::string& utf8Path) {
    return ::_wfopen(NativePath(utf8Path).c_str(), L"rb");
}

int OpenWindow(char**) {
    // The window program lies beside this executable, installed or unpacked alike, and gets the
    // arguments as they were written, quotes and all.
    const std::wstring window = winapi::ExecutableFolder() + L"" CONTOUR_WINDOW_PROGRAM ".exe";
    std::wstring commandLine = L"\"" + window + L"\" ";
    commandLine += ArgumentsAfterName(::GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(window.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        const DWORD error = ::GetLastError();
        PrintErrorLine(
            error == ERROR_FILE_NOT_FOUND
                ? "打不开窗口：找不到窗口程序 " CONTOUR_WINDOW_PROGRAM ".exe。命令行用法见 --help。"
                : "打不开窗口：" + ToUtf8(window) + "：错误 " + std::to_string(error) + "。");
        return kUsageError;
    }
    ::CloseHandle(process.hThread);
    // Started from the desktop rather than a terminal, the console is this program's alone:
    // let it go instead of leaving an empty console window open beside the form.
    DWORD consoleProcesses[2];
    if (::GetConsoleProcessList(consoleProcesses, 2) == 1) ::FreeConsole();
    // As on Linux, where the command becomes the window program: its exit status is ours.
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace cli
