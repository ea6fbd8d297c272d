// The layer of reading above lines: which line runs next, as LinuxCNC's interpreter decides it.
// O-word subroutines (sub, endsub, return, call with up to 30 values as #1 to #30, each call with
// its own #1 to #30 and local names), if/elseif/else/endif, while/endwhile, do/while,
// repeat/endrepeat, break and continue; subprograms that M98 P… L… calls from an O number to its
// M99; and parameters set at the end of their line. A subroutine that the program does not hold
// comes from the file "<name>.ngc" that `files` gives, as the controller finds it in the
// program's folder (or, on the controller, its subroutine path).
//
// Bounded: the lines run, over and over in loops and calls, and the moves they make are counted
// against the budget that canned cycles' moves have, which grows with the program's length; a
// loop that would run past it stops the reading with a problem on its line, and a call deeper
// than 200 is refused on its line.
//
//   RunProgram("o1 sub\nG0 X#1\no1 endsub\no1 repeat [2]\no1 call [5]\no1 endrepeat\nM2", ...)
//     -> two rapids to X5, both on line 2, no problems
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gcode/reader/toolpath.h"

namespace gcode {

// `watch`, when given, follows the lines run and stops the reading (ReadingWatch).
Toolpath RunProgram(std::string_view program, const ToolTable& tools, const SubroutineFiles& files,
                    ReadingWatch* watch);

}  // namespace gcode
