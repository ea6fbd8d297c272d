#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/process.h"

namespace cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::filesystem::path NativePath(const std::string& utf8) {
    return utf8;
}

void UseBinaryStandardStreams() {}

bool WriteAll(std::FILE* stream, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

void PrintErrorLine(std::string_view utf8) {
    WriteAll(stderr, std::string(utf8) + "\n");
}

std::optional<std::string> ReadWholeFile(const std::string& utf8Path) {
    const bool standardInput = utf8Path == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(utf8Path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string content;
    char block[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, count);
    const bool failed = std::ferror(file) != 0;
    if (!standardInput) std::fclose(file);
    if (failed) return std::nullopt;
    return content;
}

int OpenWindow(char** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    for (const fs::path& window : {folder / CONTOUR_WINDOW_PROGRAM,
                                   folder / CONTOUR_WINDOW_FOLDER / CONTOUR_WINDOW_PROGRAM}) {
        ::execv(window.c_str(), argv);
    }
    PrintErrorLine("打不开窗口：找不到窗口程序 " CONTOUR_WINDOW_PROGRAM "。命令行用法见 --help。");
    return kUsageError;
}

}  // namespace cli
