// The machine a program's time is estimated for: how fast and how hard each axis may move and
// how often the controller plans. Pure; reading an INI file's text does no I/O.
//
// ReadMachineIni takes the text of a LinuxCNC INI file: [TRAJ] MAX_LINEAR_VELOCITY (the rapid
// rate, and the ceiling of every feed) and LINEAR_UNITS, [AXIS_X] to [AXIS_Z] MAX_VELOCITY and
// MAX_ACCELERATION (or the [JOINT_n] of the axis where an [AXIS_] lacks them), [EMCMOT]
// SERVO_PERIOD in nanoseconds; velocities in units per second as the controller takes them.
//
//   [EMCMOT] SERVO_PERIOD = 1000000, [TRAJ] LINEAR_UNITS = inch, MAX_LINEAR_VELOCITY = 2,
//   [AXIS_X] [AXIS_Y] [AXIS_Z] MAX_VELOCITY = 2, MAX_ACCELERATION = 20
//     -> rapid 50.8 mm/s, each axis 50.8 mm/s and 508 mm/s², servo period 0.001 s
// [TRAJ] ARC_BLEND_OPTIMIZATION_DEPTH, where given, is how far the planner looks ahead.
//   a text without [TRAJ] MAX_LINEAR_VELOCITY -> the problem "INI 缺少 [TRAJ] MAX_LINEAR_VELOCITY"
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace gcode {

struct AxisLimits {
    double velocity = 0;      // mm/s
    double acceleration = 0;  // mm/s²
};

struct Machine {
    std::string name;                  // what the figures call it
    double rapidVelocity = 0;          // mm/s: rapids, and the most any feed reaches
    std::array<AxisLimits, 3> axes{};  // X Y Z
    double servoPeriod = 0.001;        // s
    // The optimization depth of the planner's look-ahead: how many moves ahead it plans to stop.
    int lookAhead = 50;
};

// The machine assumed when the operator has given none: a small mill of 5000 mm/min rapids and
// 500 mm/s² on every axis, planned every millisecond, named
// "默认（快移 5000 mm/min，加速度 500 mm/s²）".
inline constexpr double kDefaultRapid = 5000.0 / 60.0;  // mm/s
inline constexpr double kDefaultAcceleration = 500;     // mm/s²
Machine DefaultMachine();

// The machine, named `name`, or what is missing or wrong in the text, in Simplified Chinese.
std::variant<Machine, std::string> ReadMachineIni(std::string_view ini, std::string name);

}  // namespace gcode
