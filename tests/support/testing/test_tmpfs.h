// Test support: a small tmpfs mounted over a folder while the object lives, to fill a file system
// for real. Mounting needs a mount namespace of the test's own, so that no mount is ever seen
// outside the test: with_private_mounts.sh provides one and says so in CONTOUR_PRIVATE_MOUNTS.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TestTmpfs {
  public:
    // Whether this process runs in a mount namespace of its own, where mounting is harmless.
    static bool Allowed() { return std::getenv("CONTOUR_PRIVATE_MOUNTS") != nullptr; }

    // Mounts a tmpfs of `size` bytes over `folder`, which must exist.
    TestTmpfs(std::filesystem::path folder, std::size_t size) : folder_(std::move(folder)) {
        const std::string options = "size=" + std::to_string(size) + ",mode=0755";
        mounted_ = Allowed() && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    TestTmpfs(const TestTmpfs&) = delete;
    TestTmpfs& operator=(const TestTmpfs&) = delete;
    ~TestTmpfs() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }

    bool Mounted() const { return mounted_; }

    // The bytes a file may still grow by.
    std::uint64_t FreeBytes() const {
        struct statvfs figures {};
        if (::statvfs(folder_.c_str(), &figures) != 0) return UINT64_MAX;
        return std::uint64_t{figures.f_bavail} * figures.f_frsize;
    }

    // Writes the file `name` until the file system is full, then gives back `room` bytes of it
    // (rounded up to whole pages, which is what tmpfs counts). Returns the bytes left free.
    std::uint64_t FillLeaving(const std::string& name, std::size_t room) const {
        const std::string path = (folder_ / name).native();
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0) return UINT64_MAX;
        const std::vector<char> page(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), 'f');
        off_t size = 0;
        ssize_t written = 0;
        while ((written = ::write(file, page.data(), page.size())) > 0) size += written;
        const bool full = errno == ENOSPC;
        const auto pages = static_cast<off_t>((room + page.size() - 1) / page.size());
        const bool shrunk = ::ftruncate(file, size - pages * static_cast<off_t>(page.size())) == 0;
        ::close(file);
        return full && shrunk ? FreeBytes() : UINT64_MAX;
    }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};
