#include "winapi/executable_folder.h"

#include <windows.h>

namespace winapi {

std::wstring ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A path that fills the buffer may have been cut: try again with more room.
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

}  // namespace winapi
