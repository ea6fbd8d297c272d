// Test support: a whole file's bytes read and written in one call, for tests that check what a
// program left on the disk.
//   Put(folder / "part.nc", "old program"); Contents(folder / "part.nc") -> "old program"
//   Contents(folder / "none.nc")                                          -> "<missing>"
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing>";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with `bytes`, creating the file if needed.
inline void Put(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
