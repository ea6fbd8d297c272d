// WriteWholeFile with POSIX calls; a build for another system replaces this file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "saving/whole_file.h"

namespace saving {

namespace {

// The temporary file: closed and removed when it goes out of scope, unless it has been renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string pathTemplate)
        : path_(std::move(pathTemplate)),
          descriptor_(::mkstemp(path_.data())),
          created_(descriptor_ >= 0) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
        // Only a file made here: a failed mkstemp may leave another file's name in the path.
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
    std::string path_;
    int descriptor_;
    bool created_;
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

// The permissions a file created now would get. The umask can only be read by setting it, so it
// is put straight back; nothing else in this program creates files at the same time.
mode_t NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

WriteResult WriteWholeFile(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    const std::string& target = path.native();
    if (target.empty() || !path.has_filename() || target.find('\0') != std::string::npos) {
        return Failed(WriteStep::CheckName, EINVAL);
    }

    // Opened first, so that a folder that cannot be synced refuses the save before it begins.
    const std::filesystem::path folderPath = path.has_parent_path() ? path.parent_path() : ".";
    const Folder folder(folderPath);
    if (!folder.Opened()) return Failed(WriteStep::OpenFolder);

    mode_t permissions = 0;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return Failed(WriteStep::CheckTarget, EISDIR);
        // The rename would replace a read-only file too; the user meant to keep it.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return Failed(WriteStep::CheckTarget);
        }
        permissions = existing.st_mode & 07777;
    } else if (errno == ENOENT) {
        permissions = NewFilePermissions();
    } else {
        return Failed(WriteStep::CheckTarget);  // a name too long, a file where a folder should be
    }

    // A short name, so that any name the file system holds can be replaced by its own kind.
    TemporaryFile temporary((folderPath / ".cg-XXXXXX").native());
    if (!temporary.Created()) return Failed(WriteStep::CreateTemporary);
    if (::fchmod(temporary.Descriptor(), permissions) != 0) {
        return Failed(WriteStep::SetPermissions);
    }
    if (!WriteAll(temporary.Descriptor(), bytes)) return Failed(WriteStep::Write);
    if (!Sync(temporary.Descriptor())) return Failed(WriteStep::Sync);
    if (!temporary.Close()) return Failed(WriteStep::Close);
    if (!temporary.RenameTo(target)) return Failed(WriteStep::Rename);

    // Some file systems cannot sync a folder and say so with EINVAL; there is nothing to wait for.
    if (!Sync(folder.Descriptor()) && errno != EINVAL) return Failed(WriteStep::SyncFolder);
    return {};
}

}  // namespace saving
