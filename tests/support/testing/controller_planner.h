// Test support: runs programs on LinuxCNC's simulated machine, headless, and gives the time its
// trajectory planner took for each, measured by the machine's own servo clock (the servo cycles
// in which it was not in position), so that a busy computer changes no result.
//
// Takes the machine's part of a controller INI file ([EMCMOT] with SERVO_PERIOD, [TRAJ],
// [AXIS_X] to [AXIS_Z], [JOINT_0] to [JOINT_2]: what a user's own INI holds) and the program
// texts. Starts the controller once (LINUXCNC, its path built in, takes about 1.3 s), homes it
// at once, then runs each program from the origin of machine coordinates. Everything it writes
// stays in a fresh folder under /tmp that it removes again. Only one such controller can run on
// a computer at a time (its shared memory and lock file are global): tests that use it share a
// CTest RESOURCE_LOCK.
//
//   RunControllerPlanner(kMachine, {"G21 G61.1 G1 X100 F3000\nG0 X0\nM2"})
//     on a machine of 5000 mm/min and 500 mm/s², 1 ms servo period
//     -> {{3.467, ""}}: 2.1 s for the feed (0.1 s up to 50 mm/s, 1.9 s at it, 0.1 s down)
//        and 1.367 s for the rapid back
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PlannerRun {
    double seconds = 0;
    std::string error;  // what the controller said when it refused the program; "" when it ran
};

// One run per program, in order; when the controller cannot be started, each run holds the
// error and its log.
std::vector<PlannerRun> RunControllerPlanner(std::string_view machineIni,
                                             const std::vector<std::string>& programs);
