// The whole-file writer on the real file system, on every system it is built for: what it
// writes, what it refuses, and that no temporary file is left behind.
#include "saving/whole_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/files.h"
#include "testing/whole_file_fixture.h"

namespace {

TEST_F(WholeFileTest, HeaderExamples) {
    const fs::path target = folder_ / u8"G代码.txt";
    ExpectResult(WriteWholeFile(target, Bytes("%\r\nM30\r\n%")), WriteStep::None, 0);
    EXPECT_EQ(Contents(target), "%\r\nM30\r\n%");

    ExpectResult(WriteWholeFile(folder_ / "missing" / "part.txt", Bytes("%\r\nM30\r\n%")),
                 WriteStep::OpenFolder, kNoSuchFolder);
    ExpectResult(WriteWholeFile(NameWithNul(folder_), Bytes("%")), WriteStep::CheckName, kBadName);
    EXPECT_EQ(Entries(), Names{"G代码.txt"});
}

TEST_F(WholeFileTest, ReplacesTheFileWhole) {
    const fs::path target = folder_ / "part.txt";
    Put(target, "old program");
    for (const std::string_view text : {"a longer program than the old one", "short", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteWholeFile(target, Bytes(text)).Succeeded());
        EXPECT_EQ(Contents(target), text);
        EXPECT_EQ(Entries(), Names{"part.txt"});  // no temporary file left
    }
}

TEST_F(WholeFileTest, TheLongestNameSavesAndIsReplaced) {
    // 255 bytes (UTF-16 units on Windows), the most a file name may have; the temporary name
    // is shorter.
    const std::string longestName = std::string(251, 'n') + ".txt";
    const fs::path longest = folder_ / longestName;
    ASSERT_TRUE(WriteWholeFile(longest, Bytes("first")).Succeeded());
    ASSERT_TRUE(WriteWholeFile(longest, Bytes("second")).Succeeded());
    EXPECT_EQ(Contents(longest), "second");
    EXPECT_EQ(Entries(), Names{longestName});

    // One more is refused before anything is written (Linux at CheckTarget; Windows, depending
    // on the version, there or at Rename).
    EXPECT_FALSE(
        WriteWholeFile(folder_ / (std::string(252, 'n') + ".txt"), Bytes("x")).Succeeded());
    EXPECT_EQ(Entries(), Names{longestName});
}

TEST_F(WholeFileTest, RefusedPathsWriteNothing) {
    Put(folder_ / "file.txt", "kept");
    fs::create_directory(folder_ / "folder.txt");
    const struct {
        fs::path path;
        WriteStep step;
        int error;
    } cases[] = {
        {"", WriteStep::CheckName, kBadName},
        {NameWithNul(folder_), WriteStep::CheckName, kBadName},
        {folder_ / "folder.txt/", WriteStep::CheckName, kBadName},
        {folder_ / "missing" / "part.txt", WriteStep::OpenFolder, kNoSuchFolder},
        {folder_ / "file.txt" / "part.txt", WriteStep::OpenFolder, kNotAFolder},
        {folder_ / "folder.txt", WriteStep::CheckTarget, kIsAFolder},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.path.string());
        ExpectResult(WriteWholeFile(refused.path, Bytes("new")), refused.step, refused.error);
        EXPECT_EQ(Entries(), (Names{"file.txt", "folder.txt"}));
        EXPECT_EQ(Contents(folder_ / "file.txt"), "kept");
        EXPECT_TRUE(fs::is_empty(folder_ / "folder.txt"));
    }
}

}  // namespace
