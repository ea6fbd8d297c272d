// Writing a file whole: after a save the name holds either every new byte or, on any failure,
// exactly what it held before; never a part of either.
//
// WriteWholeFile(path, bytes) writes `bytes` to a temporary file with a short name in the
// folder of `path`, syncs it to the disk, and only then renames it over `path`, then syncs the
// folder. It takes the path in the platform's own encoding (on Linux, any bytes but NUL; on Windows
// UTF-16, renamed with MOVEFILE_WRITE_THROUGH, so there is no folder to sync) and the
// bytes to write; it gives a WriteResult that says whether the file was written and, if not,
// which step failed with the system's error code. It never creates a folder, never replaces a
// folder or a file the caller may not write, never writes into the existing file, and leaves no
// temporary file behind when it returns (a writer killed mid-way leaves its hidden ".cg-" file).
// Only a regular file is replaced: a device, a pipe or a socket under the name is refused and
// left as it is. On Linux a symbolic link is saved through: the file it leads to is replaced (the
// temporary file is made beside that file) and the link stays a link; a link that leads nowhere
// (dangling, or a loop) is refused. On Windows a link or any other reparse point is refused.
// A new file gets the permissions any new file gets there (on Linux 0666 less the umask, or what
// the folder's default ACL gives); a replaced file keeps its own. Only a failure of the last
// step, SyncFolder, comes after the new bytes have the name.
//
// With umask 022, in an empty folder /tmp/d:
//   WriteWholeFile("/tmp/d/G代码.txt", the 9 bytes "%\r\nM30\r\n%")
//     -> {WriteStep::None, 0}: /tmp/d holds just G代码.txt, those 9 bytes, mode 0644
//   WriteWholeFile("/tmp/d/missing/part.txt", the same bytes)
//     -> {WriteStep::OpenFolder, ENOENT}: nothing written
//   WriteWholeFile(std::string("/tmp/d/a\0b.txt", 14), the same bytes)
//     -> {WriteStep::CheckName, EINVAL}: nothing written
// Then, with /tmp/d/link.txt a symbolic link to G代码.txt and /tmp/d/pipe a FIFO:
//   WriteWholeFile("/tmp/d/link.txt", the 3 bytes "M30")
//     -> {WriteStep::None, 0}: G代码.txt holds "M30", link.txt is still the link to it
//   WriteWholeFile("/tmp/d/pipe", the same bytes)
//     -> {WriteStep::CheckTarget, EINVAL}: nothing written, the FIFO left as it is
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace saving {

// The step of a save that failed, in the order they run (except that a link leading nowhere
// is found before the folder is opened).
enum class WriteStep {
    None,             // nothing failed: the file holds the new bytes
    CheckName,        // the path is empty, ends in a folder separator or holds a NUL
    OpenFolder,       // the folder that is to hold the file cannot be opened
    CheckTarget,      // the name is a folder's, a device's, a file's the caller may not write, a
                      // link that leads nowhere, or too long
    CreateTemporary,  // no file can be created in the folder
    SetPermissions,
    Write,  // typically a full disk
    Sync,
    Close,
    Rename,
    SyncFolder,  // the new bytes have the name, but the name may not survive a power cut
};

struct WriteResult {
    WriteStep failedStep = WriteStep::None;
    int error = 0;  // the system's error code of the failed step (errno; GetLastError on Windows)

    bool Succeeded() const { return failedStep == WriteStep::None; }
};

WriteResult WriteWholeFile(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace saving
