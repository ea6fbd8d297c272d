// WriteWholeFile with POSIX calls; a build for another system replaces this file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "saving/whole_file.h"

namespace saving {

namespace {

// The temporary file: created with a short random name in a folder, closed and removed when
// it goes out of scope, unless it has been renamed.
class TemporaryFile {
  public:
    // Created with mode 0666, so that the kernel applies the umask or the folder's default ACL
    // exactly as for any new file; the umask itself is never read or set.
    explicit TemporaryFile(const std::filesystem::path& folder) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = (folder / RandomName(random)).native();
            descriptor_ = ::open(path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (descriptor_ >= 0 || errno != EEXIST) break;
        }
        created_ = descriptor_ >= 0;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
        if (created_ && !renamed_) ::unlink(path_.c_str());
    }

    bool Created() const { return created_; }
    int Descriptor() const { return descriptor_; }

    // Closes the descriptor once, whatever close reports.
    bool Close() { return ::close(std::exchange(descriptor_, -1)) == 0; }
    bool RenameTo(const std::string& target) {
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

  private:
    // ".cg-" and six letters or digits: hidden, and short enough to fit in any folder, whatever
    // the length of the name it is to replace.
    static std::string RandomName(std::random_device& random) {
        static constexpr std::string_view kAlphabet =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string name = ".cg-";
        for (int i = 0; i < 6; ++i) name += kAlphabet[random() % kAlphabet.size()];
        return name;
    }

    std::string path_;
    int descriptor_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

class Folder {
  public:
    explicit Folder(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    bool Opened() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

WriteResult Failed(WriteStep step, int error = errno) {
    return {step, error};
}

bool WriteAll(int descriptor, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;  // no progress and no reason: do not spin
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool Sync(int descriptor) {
    int result = 0;
    do {
        result = ::fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The file a save replaces or creates: `path` itself, or, when `path` is a symbolic link, the
// file the link leads to, so that the link stays a link. Nothing when the link leads nowhere
// (dangling, or a loop), with errno set.
std::optional<std::string> SaveTarget(const std::string& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

}  // namespace

WriteResult WriteWholeFile(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    if (path.empty() || !path.has_filename() || path.native().find('\0') != std::string::npos) {
        return Failed(WriteStep::CheckName, EINVAL);
    }
    const std::optional<std::string> target = SaveTarget(path.native());
    if (!target) return Failed(WriteStep::CheckTarget);

    // Opened first, so that a folder that cannot be synced refuses the save before it begins.
    const std::filesystem::path targetPath(*target);
    const std::filesystem::path folderPath =
        targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    const Folder folder(folderPath);
    if (!folder.Opened()) return Failed(WriteStep::OpenFolder);

    std::optional<mode_t> keptPermissions;
    struct stat existing {};
    if (::lstat(target->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return Failed(WriteStep::CheckTarget, EISDIR);
        // A device, a pipe or a socket is no file to replace with a file.
        if (!S_ISREG(existing.st_mode)) return Failed(WriteStep::CheckTarget, EINVAL);
        // The rename would replace a read-only file too; the user meant to keep it.
        if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
            return Failed(WriteStep::CheckTarget);
        }
        keptPermissions = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Failed(WriteStep::CheckTarget);  // a name too long, a file where a folder should be
    }

    TemporaryFile temporary(folderPath);
    if (!temporary.Created()) return Failed(WriteStep::CreateTemporary);
    if (keptPermissions && ::fchmod(temporary.Descriptor(), *keptPermissions) != 0) {
        return Failed(WriteStep::SetPermissions);
    }
    if (!WriteAll(temporary.Descriptor(), bytes)) return Failed(WriteStep::Write);
    if (!Sync(temporary.Descriptor())) return Failed(WriteStep::Sync);
    if (!temporary.Close()) return Failed(WriteStep::Close);
    if (!temporary.RenameTo(*target)) return Failed(WriteStep::Rename);

    // Some file systems cannot sync a folder and say so with EINVAL; there is nothing to wait for.
    if (!Sync(folder.Descriptor()) && errno != EINVAL) return Failed(WriteStep::SyncFolder);
    return {};
}

}  // namespace saving
