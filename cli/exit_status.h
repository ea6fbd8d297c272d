// The exit status of every run of the command line, one value per outcome a script can act on.
//   contour-gcode --length 100 --width 60 --depth 1        -> kDone, the program on stdout
//   contour-gcode --width 60 --depth 1                     -> kInputMissing, "请填全信息！"
#pragma once

namespace cli {

inline constexpr int kDone = 0;
inline constexpr int kProblemsFound = 1;  // --inspect: the program has problems
inline constexpr int kUsageError = 2;     // unknown option, missing value, no window to open
inline constexpr int kInputMissing = 3;
inline constexpr int kTooManyPasses = 4;
inline constexpr int kFileFailed = 5;  // a file could not be saved, or read for --inspect

}  // namespace cli
