// The folder that holds the running executable, with its trailing separator, however long the
// path: where the window program lies beside the command line, and the window program's
// current directory.
//   ExecutableFolder() -> L"C:\\Program Files\\contour-gcode\\" for either installed program
#pragma once

#include <string>

namespace winapi {

std::wstring ExecutableFolder();

}  // namespace winapi
