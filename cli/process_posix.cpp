/*
 * The POSIX side of the process layer. Arguments and file names pass through as the bytes given,
 * and the standard streams need no mode change. The window is opened by replacing this process
 * with execv, looking first beside this executable and then in its window folder.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/process.h"

namespace cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // std::min handles an argc of 0, where there is no program name to skip.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::filesystem::path NativePath(const std::string& utf8) {
    return utf8;
}

void UseBinaryStandardStreams() {}

void PrintErrorLine(std::string_view utf8) {
    WriteAll(stderr, std::string(utf8) + "\n");
}

std::FILE* OpenForReading(const std::string& utf8Path) {
    return std::fopen(utf8Path.c_str(), "rb");
}

int OpenWindow(char** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // Without its own place the window program would be looked for in the current folder.
    if (error) {
        PrintErrorLine("打不开窗口：找不到本程序所在的文件夹（/proc/self/exe：" + error.message() +
                       "）。命令行用法见 --help。");
        return kUsageError;
    }
    const fs::path folder = self.parent_path();
    // execv returns only when it fails, so reaching the errno check means this place failed.
    for (const fs::path& window : {folder / CONTOUR_WINDOW_PROGRAM,
                                   folder / CONTOUR_WINDOW_FOLDER / CONTOUR_WINDOW_PROGRAM}) {
        ::execv(window.c_str(), argv);
        // Only a missing program is worth looking for in the next place.
        if (errno != ENOENT) {
            PrintErrorLine("打不开窗口：" + window.native() + "：" + std::strerror(errno) + "。");
            return kUsageError;
        }
    }
    // Reached only when both places lack the window program.
    PrintErrorLine("打不开窗口：找不到窗口程序 " CONTOUR_WINDOW_PROGRAM "。命令行用法见 --help。");
    return kUsageError;
}

}  // namespace cli
