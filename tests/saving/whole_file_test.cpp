// The whole-file writer on the real file system: what it writes, what it refuses, and that a
// full disk or a killed writer leaves the old file byte-identical.
#include "saving/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_tmpfs.h"

namespace {

namespace fs = std::filesystem;
using saving::WriteResult;
using saving::WriteStep;
using saving::WriteWholeFile;

std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing>";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

fs::perms Permissions(const fs::path& path) {
    return fs::status(path).permissions();
}

void ExpectResult(const WriteResult& result, WriteStep step, int error) {
    EXPECT_EQ(result.failedStep, step);
    EXPECT_EQ(result.error, error) << std::strerror(result.error);
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

class WholeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "whole-file-XXXXXX").native();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    // The folder's entries by name, hidden ones included, sorted.
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().native());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Entries() const { return Entries(folder_); }

    fs::path folder_;
};

using Names = std::vector<std::string>;

TEST_F(WholeFileTest, HeaderExamples) {
    const ScopedUmask umask(022);
    const fs::path target = folder_ / "G代码.txt";
    ExpectResult(WriteWholeFile(target, Bytes("%\r\nM30\r\n%")), WriteStep::None, 0);
    EXPECT_EQ(Contents(target), "%\r\nM30\r\n%");
    EXPECT_EQ(Permissions(target), fs::perms(0644));

    ExpectResult(WriteWholeFile(folder_ / "missing/part.txt", Bytes("%\r\nM30\r\n%")),
                 WriteStep::OpenFolder, ENOENT);
    ExpectResult(WriteWholeFile(folder_.native() + std::string("/a\0b.txt", 8), Bytes("%")),
                 WriteStep::CheckName, EINVAL);
    EXPECT_EQ(Entries(), Names{"G代码.txt"});
}

TEST_F(WholeFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
    const fs::path target = folder_ / "part.txt";
    Put(target, "old program");
    fs::permissions(target, fs::perms(0604));
    for (const std::string_view text : {"a longer program than the old one", "short", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteWholeFile(target, Bytes(text)).Succeeded());
        EXPECT_EQ(Contents(target), text);
        EXPECT_EQ(Permissions(target), fs::perms(0604));
        EXPECT_EQ(Entries(), Names{"part.txt"});  // no temporary file left
    }
}

TEST_F(WholeFileTest, ANewFileGetsThePermissionsTheUmaskAllows) {
    const std::pair<mode_t, fs::perms> cases[] = {
        {022, fs::perms(0644)}, {077, fs::perms(0600)}, {002, fs::perms(0664)}};
    for (const auto& [mask, permissions] : cases) {
        const ScopedUmask umask(mask);
        const fs::path target = folder_ / ("umask" + std::to_string(mask) + ".txt");
        ASSERT_TRUE(WriteWholeFile(target, Bytes("G00 X0")).Succeeded());
        EXPECT_EQ(Permissions(target), permissions) << "umask " << std::oct << mask;
    }
}

TEST_F(WholeFileTest, TheLongestNameSavesAndIsReplaced) {
    // 255 bytes, the most a file name may have here; the temporary name is shorter.
    const fs::path longest = folder_ / (std::string(251, 'n') + ".txt");
    ASSERT_TRUE(WriteWholeFile(longest, Bytes("first")).Succeeded());
    ASSERT_TRUE(WriteWholeFile(longest, Bytes("second")).Succeeded());
    EXPECT_EQ(Contents(longest), "second");
    EXPECT_EQ(Entries(), Names{longest.filename().native()});

    ExpectResult(WriteWholeFile(folder_ / (std::string(252, 'n') + ".txt"), Bytes("x")),
                 WriteStep::CheckTarget, ENAMETOOLONG);
    EXPECT_EQ(Entries(), Names{longest.filename().native()});
}

TEST_F(WholeFileTest, RefusedPathsWriteNothing) {
    Put(folder_ / "file.txt", "kept");
    fs::create_directory(folder_ / "folder.txt");
    const struct {
        std::string path;
        WriteStep step;
        int error;
    } cases[] = {
        {"", WriteStep::CheckName, EINVAL},
        {folder_.native() + std::string("/a\0b.txt", 8), WriteStep::CheckName, EINVAL},
        {(folder_ / "folder.txt/").native(), WriteStep::CheckName, EINVAL},
        {(folder_ / "missing/part.txt").native(), WriteStep::OpenFolder, ENOENT},
        {(folder_ / "file.txt/part.txt").native(), WriteStep::OpenFolder, ENOTDIR},
        {(folder_ / "folder.txt").native(), WriteStep::CheckTarget, EISDIR},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.path);
        ExpectResult(WriteWholeFile(refused.path, Bytes("new")), refused.step, refused.error);
        EXPECT_EQ(Entries(), (Names{"file.txt", "folder.txt"}));
        EXPECT_EQ(Contents(folder_ / "file.txt"), "kept");
        EXPECT_TRUE(fs::is_empty(folder_ / "folder.txt"));
    }
}

// Root may write anything, so these cases run in the unprivileged ctest entry.
TEST_F(WholeFileTest, ReadOnlyFilesAndFoldersKeepTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only files and folders";
    const fs::path target = folder_ / "part.txt";
    Put(target, "old program");

    fs::permissions(target, fs::perms::owner_read);
    ExpectResult(WriteWholeFile(target, Bytes("new")), WriteStep::CheckTarget, EACCES);
    EXPECT_EQ(Contents(target), "old program");

    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectResult(WriteWholeFile(target, Bytes("new")), WriteStep::CreateTemporary, EACCES);
    EXPECT_EQ(Contents(target), "old program");
    EXPECT_EQ(Entries(), Names{"part.txt"});
}

TEST_F(WholeFileTest, AWriterKilledMidWayLeavesTheOldFileWhole) {
    const fs::path target = folder_ / "part.txt";
    const std::string old(13000, 'o');
    Put(target, old);
    constexpr rlim_t kWrittenWhenKilled = 1 << 20;

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The size limit stops the write of 4 MiB after 1 MiB, and there the writer is killed
        // as kill -9 or a power cut would: no code of its own runs after that.
        const rlimit limit{kWrittenWhenKilled, kWrittenWhenKilled};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
        WriteWholeFile(target, std::vector<std::byte>(4 * kWrittenWhenKilled, std::byte{'n'}));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    EXPECT_EQ(Contents(target), old);
    // The killed writer's temporary file, hidden and short-named, holds what it got to write.
    const Names entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].substr(0, 4), ".cg-");
    EXPECT_EQ(entries[0].size(), 10u);
    EXPECT_EQ(fs::file_size(folder_ / entries[0]), kWrittenWhenKilled);
    EXPECT_EQ(entries[1], "part.txt");
}

// A 64 KiB tmpfs holding a 13,000-byte program, then filled up: run by the ctest entry that
// gives the test a mount namespace of its own.
class WholeFileOnAFullDisk : public WholeFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(WholeFileOnAFullDisk, KeepsTheOldFileByteIdentical) {
    if (!TestTmpfs::Allowed()) GTEST_SKIP() << "needs a mount namespace of its own";
    const fs::path desktop = folder_ / "desktop";
    fs::create_directory(desktop);
    const TestTmpfs tmpfs(desktop, 64 * 1024);
    ASSERT_TRUE(tmpfs.Mounted()) << std::strerror(errno);

    const fs::path target = desktop / "G代码.txt";
    std::string old(13000, 'o');
    Put(target, old);
    const std::string longer(20000, 'n');
    const auto room = static_cast<std::size_t>(GetParam());
    const std::uint64_t free = tmpfs.FillLeaving("filler", room);
    ASSERT_GE(free, room);
    ASSERT_LT(free, longer.size());

    ExpectResult(WriteWholeFile(target, Bytes(longer)), WriteStep::Write, ENOSPC);
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Entries(desktop), (Names{"G代码.txt", "filler"}));
    EXPECT_EQ(tmpfs.FreeBytes(), free);

    // With room again, the same save goes through.
    fs::remove(desktop / "filler");
    ASSERT_TRUE(WriteWholeFile(target, Bytes(longer)).Succeeded());
    EXPECT_EQ(Contents(target), longer);
}

INSTANTIATE_TEST_SUITE_P(NoRoomAndSomeRoom, WholeFileOnAFullDisk, ::testing::Values(0, 3000));

}  // namespace
