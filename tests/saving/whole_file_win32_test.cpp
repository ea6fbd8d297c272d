// The whole-file writer on Windows: what lies under the name (a device, a link) is never
// replaced by a file.
#include <gtest/gtest.h>
#include <windows.h>

#include "saving/whole_file.h"
#include "testing/files.h"
#include "testing/whole_file_fixture.h"

namespace {

TEST_F(WholeFileTest, ADeviceIsNotReplaced) {
    // NUL is the null device in every folder; the temporary file would go into the current one.
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    const WriteResult result = WriteWholeFile(L"NUL", Bytes("new"));
    fs::current_path(before);
    ExpectResult(result, WriteStep::CheckTarget, kNotAFile);
    EXPECT_EQ(Entries(), Names{});
}

TEST_F(WholeFileTest, ALinkIsNotReplaced) {
    const fs::path target = folder_ / "part.txt";
    const fs::path link = folder_ / "link.txt";
    Put(target, "old program");
    if (!::CreateSymbolicLinkW(link.c_str(), L"part.txt",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic links here: error " << ::GetLastError();
    }
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    // Wine 8 reports success and makes no link at all.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "no link was made here";
    }
    ExpectResult(WriteWholeFile(link, Bytes("new")), WriteStep::CheckTarget, kNotAFile);
    EXPECT_EQ(Contents(target), "old program");
    EXPECT_EQ(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
              DWORD{FILE_ATTRIBUTE_REPARSE_POINT});
    EXPECT_EQ(Entries(), (Names{"link.txt", "part.txt"}));
}

}  // namespace
