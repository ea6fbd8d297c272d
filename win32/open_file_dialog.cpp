/*
 * Wraps GetOpenFileNameW to choose one existing file. It builds the filter list, points the dialog
 * at a path buffer as long as Windows allows, and on success cuts the buffer at its first null to
 * give the path.
 */
#include "win32/open_file_dialog.h"

#include <commdlg.h>

#include "form/dialog_texts.h"
#include "winapi/wide_text.h"

namespace win32 {

std::optional<std::filesystem::path> ChooseFileToOpen(HWND owner, const std::wstring& caption,
                                                      const std::wstring& kind,
                                                      const std::wstring& patterns,
                                                      const std::filesystem::path& folder) {
    // Each name followed by its patterns, the list ended by an empty name.
    const std::wstring all = winapi::Utf8ToWideReplacing(form::kAllFilesFilter);
    // For kind L"G代码文件" and patterns L"*.nc" this gives "G代码文件 (*.nc)\0*.nc\0", followed by the
    // all-files pair. The null that c_str adds ends the list.
    const std::wstring filter = kind + L" (" + patterns + L")" + L'\0' + patterns + L'\0' + all +
                                L" (*.*)" + L'\0' + L"*.*" + L'\0';
    const std::wstring start = folder.native();
    std::wstring chosen(32768, L'\0');  // the longest path Windows takes
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    dialog.lpstrTitle = caption.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    // The dialog writes a null-terminated path, and the resize drops the unused rest of the
    // buffer.
    chosen.resize(chosen.find(L'\0'));
    return std::filesystem::path(chosen);
}

}  // namespace win32
