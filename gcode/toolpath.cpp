/*
 * Hands the program, the tools and the subroutine files to RunProgram and returns its Toolpath
 * unchanged.
 */
#include "gcode/toolpath.h"

#include "gcode/program_flow.h"

namespace gcode {

Toolpath ReadToolpath(std::string_view program, std::span<const Tool> tools,
                      const SubroutineFiles& files) {
    return RunProgram(program, tools, files);
}

}  // namespace gcode
