// WriteWholeFile with Win32 calls, for the Windows build. File names go to the system as
// UTF-16, so any name Windows allows is saved whole.
#include <windows.h>

#include <algorithm>
#include <string>

#include "saving/whole_file.h"

namespace saving {

namespace {

// The temporary file: closed and deleted when it goes out of scope, unless it has been renamed.
class TemporaryFile {
  public:
    // Creates a new file with an unused ".cg-" name in `folder`.
    explicit TemporaryFile(const std::wstring& folder) {
        for (unsigned attempt = 0; attempt < 100 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
            path_ = folder + L"\\.cg-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(::GetTickCount() + attempt);
            handle_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
        error_ = handle_ == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        if (error_ == 0 && !renamed_) ::DeleteFileW(path_.c_str());
    }

    DWORD CreateError() const { return error_; }
    HANDLE Handle() const { return handle_; }

    bool Close() {
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    bool RenameTo(const std::wstring& target) {
        renamed_ = ::MoveFileExW(path_.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return renamed_;
    }

  private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
    bool renamed_ = false;
};

WriteResult Failed(WriteStep step, DWORD error = ::GetLastError()) {
    return {step, static_cast<int>(error)};
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Whether a save may put a file under the name: 0 when nothing is there or a regular file the
// caller may write, otherwise the error to report. Only the name is looked at, never what a
// link leads to.
DWORD TargetError(const std::wstring& target) {
    const HANDLE existing = ::CreateFileW(
        target.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;  // too long, or not to be looked at
    }
    const bool onDisk = ::GetFileType(existing) == FILE_TYPE_DISK;
    ::CloseHandle(existing);
    // The name's own attributes: wine reports a link's reparse point here, not on the handle.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
    // A device (NUL, COM1), a link or another reparse point is no file to replace with a file.
    if (!onDisk || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ERROR_NOT_SUPPORTED;
    // A folder or a read-only file keeps its name.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace

WriteResult WriteWholeFile(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    const std::wstring& target = path.native();
    if (target.empty() || IsSeparator(target.back()) || target.find(L'\0') != std::wstring::npos) {
        return Failed(WriteStep::CheckName, ERROR_INVALID_NAME);
    }
    const std::filesystem::path parent = path.parent_path();
    const std::wstring folder = parent.empty() ? L"." : parent.native();
    const DWORD folderAttributes = ::GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) return Failed(WriteStep::OpenFolder);
    if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Failed(WriteStep::OpenFolder, ERROR_DIRECTORY);
    }

    if (const DWORD error = TargetError(target); error != 0) {
        return Failed(WriteStep::CheckTarget, error);
    }

    TemporaryFile temporary(folder);
    if (temporary.CreateError() != 0) {
        return Failed(WriteStep::CreateTemporary, temporary.CreateError());
    }
    // WriteFile takes at most 4 GiB - 1 at a time and may write less than asked.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD done = 0;
        if (!::WriteFile(temporary.Handle(), bytes.data() + written, chunk, &done, nullptr) ||
            done == 0) {
            return Failed(WriteStep::Write);
        }
        written += done;
    }
    if (!::FlushFileBuffers(temporary.Handle())) return Failed(WriteStep::Sync);
    if (!temporary.Close()) return Failed(WriteStep::Close);
    // MOVEFILE_WRITE_THROUGH returns once the new name is on the disk, so there is no folder
    // to sync afterwards.
    if (!temporary.RenameTo(target)) return Failed(WriteStep::Rename);
    return {};
}

}  // namespace saving
