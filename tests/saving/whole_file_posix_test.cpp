// The whole-file writer on Linux: permissions from the umask and the folder's default ACL, what
// lies under the name (a link, a pipe, a device), read-only files, and that a full disk or a
// killed writer leaves the old file byte-identical.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "saving/whole_file.h"
#include "testing/files.h"
#include "testing/test_tmpfs.h"
#include "testing/whole_file_fixture.h"

namespace {

fs::perms Permissions(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

// Gives `folder` a default ACL of just the owner, group and others entries with these
// permissions (each 0-7), as `setfacl -d -m u::rw,g::r,o::-` would; false where the file system
// has no ACLs. The bytes are the kernel's posix_acl_xattr format: a version, then entries of a
// tag, permissions and an id.
bool SetDefaultAcl(const fs::path& folder, std::uint16_t owner, std::uint16_t group,
                   std::uint16_t others) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    struct {
        std::uint32_t version = 2;
        Entry entries[3];
    } acl{2, {{0x01, owner, UINT32_MAX}, {0x04, group, UINT32_MAX}, {0x20, others, UINT32_MAX}}};
    return ::setxattr(folder.c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

TEST_F(WholeFileTest, HeaderExamplesOnLinux) {
    const ScopedUmask umask(022);
    const fs::path target = folder_ / "G代码.txt";
    ASSERT_TRUE(WriteWholeFile(target, Bytes("%\r\nM30\r\n%")).Succeeded());
    EXPECT_EQ(Permissions(target), fs::perms(0644));

    fs::create_symlink("G代码.txt", folder_ / "link.txt");
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0644), 0);
    ExpectResult(WriteWholeFile(folder_ / "link.txt", Bytes("M30")), WriteStep::None, 0);
    EXPECT_EQ(Contents(target), "M30");
    EXPECT_EQ(fs::read_symlink(folder_ / "link.txt"), "G代码.txt");
    ExpectResult(WriteWholeFile(folder_ / "pipe", Bytes("M30")), WriteStep::CheckTarget, EINVAL);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder_ / "pipe")));
    EXPECT_EQ(Entries(), (Names{"G代码.txt", "link.txt", "pipe"}));
}

TEST_F(WholeFileTest, AReplacedFileKeepsItsPermissions) {
    const fs::path target = folder_ / "part.txt";
    Put(target, "old program");
    fs::permissions(target, fs::perms(0604));
    ASSERT_TRUE(WriteWholeFile(target, Bytes("new program")).Succeeded());
    EXPECT_EQ(Permissions(target), fs::perms(0604));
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

// A default ACL replaces the umask for files made in its folder: a new program gets what any
// other new file there gets.
TEST_F(WholeFileTest, ANewFileGetsThePermissionsTheFoldersDefaultAclGives) {
    if (!SetDefaultAcl(folder_, 6, 6, 0)) GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    const ScopedUmask umask(022);
    const fs::path target = folder_ / "part.txt";
    ASSERT_TRUE(WriteWholeFile(target, Bytes("G00 X0")).Succeeded());
    EXPECT_EQ(Permissions(target), fs::perms(0660));
    Put(folder_ / "by-hand.txt", "");
    EXPECT_EQ(Permissions(target), Permissions(folder_ / "by-hand.txt"));
}

// Only a regular file is replaced; a link is saved through to the file it leads to.
TEST_F(WholeFileTest, WhatLiesUnderTheName) {
    const fs::path target = folder_ / "part.txt";
    ASSERT_EQ(::mkfifo((folder_ / "pipe.txt").c_str(), 0644), 0);
    ExpectResult(WriteWholeFile(folder_ / "pipe.txt", Bytes("new")), WriteStep::CheckTarget,
                 EINVAL);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder_ / "pipe.txt")));

    fs::create_symlink("nowhere.txt", folder_ / "dangling.txt");
    ExpectResult(WriteWholeFile(folder_ / "dangling.txt", Bytes("new")), WriteStep::CheckTarget,
                 ENOENT);
    fs::create_symlink("loop.txt", folder_ / "loop.txt");
    ExpectResult(WriteWholeFile(folder_ / "loop.txt", Bytes("new")), WriteStep::CheckTarget, ELOOP);
    EXPECT_EQ(Entries(), (Names{"dangling.txt", "loop.txt", "pipe.txt"}));

    // A link, through a link, to a file in another folder: the temporary file is made beside
    // the file, which is replaced, and both links stay.
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directory(elsewhere);
    Put(elsewhere / "part.txt", "old program");
    fs::permissions(elsewhere / "part.txt", fs::perms(0640));
    fs::create_symlink("elsewhere/part.txt", folder_ / "first.txt");
    fs::create_symlink("first.txt", target);
    ExpectResult(WriteWholeFile(target, Bytes("new program")), WriteStep::None, 0);
    EXPECT_EQ(Contents(elsewhere / "part.txt"), "new program");
    EXPECT_EQ(Permissions(elsewhere / "part.txt"), fs::perms(0640));
    EXPECT_EQ(fs::read_symlink(target), "first.txt");
    EXPECT_EQ(fs::read_symlink(folder_ / "first.txt"), "elsewhere/part.txt");
    EXPECT_EQ(Entries(elsewhere), Names{"part.txt"});

    // A link to a folder is refused as the folder is.
    fs::create_directory_symlink("elsewhere", folder_ / "folder.txt");
    ExpectResult(WriteWholeFile(folder_ / "folder.txt", Bytes("new")), WriteStep::CheckTarget,
                 EISDIR);
    EXPECT_EQ(Entries(elsewhere), Names{"part.txt"});
}

// Made only by root; a device must never become a file, whoever saves.
TEST_F(WholeFileTest, ADeviceIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
    // The null device's numbers, as a node of this folder's own.
    const fs::path device = folder_ / "null.txt";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    ExpectResult(WriteWholeFile(device, Bytes("new")), WriteStep::CheckTarget, EINVAL);
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
    EXPECT_EQ(Entries(), Names{"null.txt"});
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
