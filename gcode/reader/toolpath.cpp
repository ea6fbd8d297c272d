/*
 * Both ReadToolpath forms hand the program to RunProgram, one with a ReadingWatch and one with
 * nullptr. ModesOfMove finds a move's modes by binary search over the recorded mode changes.
 */
#include "gcode/reader/toolpath.h"

#include <algorithm>
#include <iterator>

#include "gcode/reader/program_flow.h"

namespace gcode {

Toolpath ReadToolpath(std::string_view program, const ToolTable& tools,
                      const SubroutineFiles& files) {
    return RunProgram(program, tools, files, nullptr);
}

MoveModes ModesOfMove(const Toolpath& path, std::size_t index) {
    // upper_bound finds the first change that starts after index, and the change before it holds.
    // For example, with changes at moves 0 and 5, index 5 gets the second change.
    const auto after = std::upper_bound(
        path.modeChanges.begin(), path.modeChanges.end(), index,
        [](std::size_t move, const ModeChange& change) { return move < change.firstMove; });
    return after == path.modeChanges.begin() ? MoveModes{} : std::prev(after)->modes;
}

Toolpath ReadToolpath(std::string_view program, const ToolTable& tools, ReadingWatch& watch,
                      const SubroutineFiles& files) {
    return RunProgram(program, tools, files, &watch);
}

}  // namespace gcode
