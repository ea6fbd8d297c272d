// The tools the reader knows by number, as the controller's tool table gives them.
//
//   kControllerTools[2] -> T3, length 32.3342 mm (1.273 in), diameter 5.1054 mm (0.201 in)
#pragma once

namespace gcode {

// A tool of the controller's tool table: its length and diameter in mm, and for a lathe tool
// its orientation (1 to 8; 0 or 9 for a tool whose controlled point is its centre).
struct Tool {
    int number = 0;
    double length = 0;
    double diameter = 0;
    int orientation = 0;
};

// The tools LinuxCNC's interpreter knows when no tool table is given: T1 to T3.
inline constexpr Tool kControllerTools[] = {{1, 0.511 * 25.4, 0.125 * 25.4},
                                            {2, 0.1 * 25.4, 0.0625 * 25.4},
                                            {3, 1.273 * 25.4, 0.201 * 25.4}};

}  // namespace gcode
