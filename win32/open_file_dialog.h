// The system's dialog for choosing one existing file to open. Its filter offers one kind of
// file, named with its patterns, then every file; it starts in `folder` (the system's choice
// when that is empty) and leaves the current folder as it was, since saving without a desktop
// writes there. Gives the file chosen, or nothing when the operator cancels.
//
// Example: ChooseFileToOpen(window, L"打开", L"G代码文件", L"*.nc;*.ngc", L"C:\\parts") shows
// a dialog titled 打开 in C:\parts whose filter lists "G代码文件 (*.nc;*.ngc)" and
// "所有文件 (*.*)"; choosing C:\parts\a.nc gives that path.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace win32 {

std::optional<std::filesystem::path> ChooseFileToOpen(HWND owner, const std::wstring& caption,
                                                      const std::wstring& kind,
                                                      const std::wstring& patterns,
                                                      const std::filesystem::path& folder);

}  // namespace win32
