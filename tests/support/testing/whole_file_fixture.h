// Test support for the whole-file writer: a fresh folder per test, its entries by UTF-8 name, and
// the system's error codes each platform reports for the same refusal.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "saving/whole_file.h"
#include "testing/files.h"

namespace fs = std::filesystem;
using saving::WriteResult;
using saving::WriteStep;
using saving::WriteWholeFile;
using Names = std::vector<std::string>;

// The error code of each refusal, as errno on Linux and GetLastError on Windows.
#ifdef _WIN32
inline constexpr int kBadName = ERROR_INVALID_NAME;
inline constexpr int kNoSuchFolder = ERROR_FILE_NOT_FOUND;
inline constexpr int kNotAFolder = ERROR_DIRECTORY;
inline constexpr int kIsAFolder = ERROR_ACCESS_DENIED;
inline constexpr int kNotAFile = ERROR_NOT_SUPPORTED;
#else
inline constexpr int kBadName = EINVAL;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kNotAFolder = ENOTDIR;
inline constexpr int kIsAFolder = EISDIR;
inline constexpr int kNotAFile = EINVAL;
#endif

inline std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

inline std::string Utf8Name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return {name.begin(), name.end()};
}

// `folder` followed by a file name that holds a NUL: "a", NUL, "b.txt".
inline fs::path NameWithNul(const fs::path& folder) {
    return folder.native() + fs::path::string_type{'/', 'a', '\0', 'b', '.', 't', 'x', 't'};
}

inline void ExpectResult(const WriteResult& result, WriteStep step, int error) {
    EXPECT_EQ(result.failedStep, step);
    EXPECT_EQ(result.error, error) << std::strerror(result.error);
}

class WholeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const fs::path folder =
                fs::temp_directory_path() / ("whole-file-" + std::to_string(random()));
            if (fs::create_directory(folder)) folder_ = folder;
        }
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    // The folder's entries by name, hidden ones included, sorted.
    static Names Entries(const fs::path& folder) {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(Utf8Name(entry.path()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    Names Entries() const { return Entries(folder_); }

    fs::path folder_;
};
