// The parts of the process layer that standard C++ does alike on every system.
#include "cli/process.h"

namespace cli {

bool WriteAll(std::FILE* stream, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& utf8Path) {
    const bool standardInput = utf8Path == "-";
    std::FILE* file = standardInput ? stdin : OpenForReading(utf8Path);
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

}  // namespace cli
