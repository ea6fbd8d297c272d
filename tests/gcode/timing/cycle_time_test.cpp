// The estimate's own rules, on moves whose times follow from the physics by hand, and the
// machine read from a controller's INI file.
#include "gcode/timing/cycle_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "gcode/reader/toolpath.h"
#include "gcode/timing/machine.h"

namespace gcode {
namespace {

double Seconds(const std::string& program, const Machine& machine = DefaultMachine()) {
    const Toolpath path = ReadToolpath(program);
    EXPECT_TRUE(path.problems.empty()) << program;
    return EstimateCycleTime(path.moves, machine).seconds;
}

TEST(EstimateCycleTime, ContractExample) {
    const Toolpath path = ReadToolpath("G21 G61.1 G1 X100 F3000\nG0 X0\nM2");
    const CycleTime time = EstimateCycleTime(path.moves, DefaultMachine());
    EXPECT_NEAR(time.seconds, 3.4667, 1e-4);
    EXPECT_NEAR(time.rapidSeconds, 1.3667, 1e-4);
    ASSERT_EQ(time.moveSeconds.size(), 2u);
    EXPECT_NEAR(time.moveSeconds[0], 2.1, 1e-9);
}

// Each case against the time worked out by hand on the default machine (83.33 mm/s rapids,
// 500 mm/s², 1 ms).
TEST(EstimateCycleTime, PhysicsOfSingleMoves) {
    const struct {
        const char* program;
        double seconds;
        const char* why;
    } cases[] = {
        {"G61.1 G1 X1 F3000\nM2", 2 * std::sqrt(1.0 / 500),
         "too short to reach the feed: a triangle"},
        {"G61.1 G0 X30 Y40\nM2", 50 / (5000.0 / 60) + 5000.0 / 60 / 625,
         "a diagonal: each axis at its own acceleration, so 625 mm/s² along it, and the rapid "
         "rate"},
        {"G61.1 G1 X1 F3000\nG4 P2.5\nM2", 2 * std::sqrt(1.0 / 500) + 2.5, "a dwell adds its time"},
        {"G61.1 G2 X0 Y0 I1 J0 F3000\nM2",
         2 * std::acos(-1.0) / std::sqrt(0.8660254 * 500) + std::sqrt(0.8660254 * 500) / 250,
         "a circle of radius 1: held to its centripetal limit, a tangential half of the axes"},
        {"G61.1 G1 X0.01 F3000\nM2", 2 * std::sqrt(0.01 / 500),
         "short, but not so short that the servo cycle bounds it"},
        {"G61.1 G1 X0.02 F6000\nG1 X0.04\nM2", 2 * 2 * std::sqrt(0.02 / 500),
         "two short moves stopping between them"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Seconds(std::string("G21 G90 ") + c.program), c.seconds, 1e-6) << c.why;
    }
}

// The path mode of the program decides the corners: exact stop stops at each, exact path at
// those that are not tangent, blending passes them faster, a looser tolerance faster still,
// and a rapid never blends into a feed.
TEST(EstimateCycleTime, PathModesOrderTheCorners) {
    const std::string square = "G1 X20 F3000\nY20\nX0\nY0\nG0 Z5\nM2";
    const double stop = Seconds("G21 G61.1 " + square);
    const double path = Seconds("G21 G61 " + square);
    const double tight = Seconds("G21 G64 P0.01 " + square);
    const double loose = Seconds("G21 G64 P0.5 " + square);
    const double free = Seconds("G21 G64 " + square);
    // Exact path stops at square corners as exact stop does, but its moves have given up a
    // tenth of their acceleration to the kinks the planner weighed there: each ramp is longer.
    const double ramps = 4 * (50.0 / 500);  // 4 moves up to 50 mm/s and down: v/a each
    EXPECT_NEAR(path - stop, ramps * (1 / 0.9 - 1), 1e-9);
    EXPECT_LT(loose, tight);
    EXPECT_LE(free, loose);
    EXPECT_LT(free, stop);

    const std::string circle = "G1 X10 F3000\nG3 X10 Y0 I0 J10\nG1 X0\nM2";
    EXPECT_LT(Seconds("G21 G61 " + circle), Seconds("G21 G61.1 " + circle))
        << "tangent joints pass at speed in exact path mode";
    const Toolpath rapidIntoFeed = ReadToolpath("G21 G64 G0 X10\nG1 Y10 F3000\nM2");
    EXPECT_DOUBLE_EQ(EstimateCycleTime(rapidIntoFeed.moves, DefaultMachine()).moveSeconds[0],
                     Seconds("G21 G61.1 G0 X10\nM2"))
        << "a rapid stops before a feed";
}

// In blending mode with a tolerance, the controller runs straight feeds whose points keep
// within G64 Q (or P without Q) of one line as that line, up to 101 of them.
TEST(EstimateCycleTime, JoinsStraightFeedsWithinTheirTolerance) {
    const struct {
        const char* words;
        double blend;
        double join;
    } tolerances[] = {
        {"G64", 0, 0},          {"G64 P0.1", 0.1, 0.1},          {"G64 P0.1 Q0.02", 0.1, 0.02},
        {"G64 Q0.03", 0, 0.03}, {"G20 G64 P0.01", 0.254, 0.254}, {"G61", 0, 0}};
    for (const auto& t : tolerances) {
        const Toolpath path = ReadToolpath(std::string(t.words) + " G1 X1 F100\nM2");
        ASSERT_EQ(path.moves.size(), 1u) << t.words;
        EXPECT_FLOAT_EQ(path.moves[0].blendTolerance, static_cast<float>(t.blend)) << t.words;
        EXPECT_FLOAT_EQ(path.moves[0].joinTolerance, static_cast<float>(t.join)) << t.words;
    }

    // 40 moves of 0.5 mm along X, zigzagging 0.04 mm in Y.
    std::string zigzag = "G1 F3000\n";
    for (int i = 1; i <= 40; ++i) {
        zigzag += "X" + std::to_string(i * 0.5) + (i % 2 == 1 ? " Y0.04\n" : " Y0\n");
    }
    zigzag += "G0 Z1\nM2";
    const double line = Seconds("G21 G64 P0.05 G1 X20 F3000\nG0 Z1\nM2");
    EXPECT_NEAR(Seconds("G21 G64 P0.05 " + zigzag), line, 1e-9) << "joined into one line";
    EXPECT_GT(Seconds("G21 G64 P0.05 Q0 " + zigzag), line * 1.1) << "Q0 joins none";
    EXPECT_GT(Seconds("G21 G64 P0.03 " + zigzag), line * 1.1) << "beyond the tolerance";

    const Toolpath path = ReadToolpath("G21 G64 P0.05 " + zigzag);
    const CycleTime time = EstimateCycleTime(path.moves, DefaultMachine());
    ASSERT_EQ(path.moves.size(), 42u);  // the first sets the feed and goes nowhere
    const double feed = line - time.rapidSeconds;
    EXPECT_NEAR(time.moveSeconds[1], feed / 40, 1e-9) << "shared by length";
    EXPECT_NEAR(time.moveSeconds[40], feed / 40, 1e-9);
}

// A long program of short moves may go no faster than the planner can stop within the moves
// it looks ahead at, nor pass more than a move per servo cycle.
TEST(EstimateCycleTime, LookAheadAndServoCycleBoundShortMoves) {
    std::string program = "G21 G64 G1 F6000\n";
    for (int i = 1; i <= 2000; ++i) program += "X" + std::to_string(i * 0.05) + "\n";
    program += "M2";
    // Acceleration to spare: the servo cycle bounds each 0.05 mm move to 1.02 ms.
    Machine machine = DefaultMachine();
    machine.axes[0] = {1000, 1e6};
    machine.rapidVelocity = 1000;
    EXPECT_NEAR(Seconds(program, machine), 2000 * 0.00102, 0.01);
    // Looking 5 moves (0.25 mm) ahead at 500 mm/s² holds each end to sqrt(2 · 500 · 0.25) =
    // 15.8 mm/s: about three times as long as the planner's 50 moves ahead allow.
    machine.axes[0].acceleration = 500;
    const double farSighted = Seconds(program, machine);
    machine.lookAhead = 5;
    EXPECT_GT(Seconds(program, machine), 2.5 * farSighted);
}

TEST(ReadMachineIni, ContractExample) {
    const auto machine = ReadMachineIni(
        "[EMCMOT]\nSERVO_PERIOD = 1000000\n[TRAJ]\nLINEAR_UNITS = inch\nMAX_LINEAR_VELOCITY = 2\n"
        "[AXIS_X]\nMAX_VELOCITY = 2\nMAX_ACCELERATION = 20\n[AXIS_Y]\nMAX_VELOCITY = 2\n"
        "MAX_ACCELERATION = 20\n[AXIS_Z]\nMAX_VELOCITY = 2\nMAX_ACCELERATION = 20\n",
        "mill.ini");
    ASSERT_TRUE(std::holds_alternative<Machine>(machine)) << std::get<std::string>(machine);
    const Machine& m = std::get<Machine>(machine);
    EXPECT_EQ(m.name, "mill.ini");
    EXPECT_DOUBLE_EQ(m.rapidVelocity, 50.8);
    for (const AxisLimits& axis : m.axes) {
        EXPECT_DOUBLE_EQ(axis.velocity, 50.8);
        EXPECT_DOUBLE_EQ(axis.acceleration, 508);
    }
    EXPECT_DOUBLE_EQ(m.servoPeriod, 0.001);
    EXPECT_EQ(m.lookAhead, 50);
    EXPECT_EQ(std::get<std::string>(ReadMachineIni("[TRAJ]\n", "x")),
              "INI 缺少 [EMCMOT] SERVO_PERIOD");
}

// What a user's INI holds besides: comments, blanks around "=", limits only on the joints, the
// joint of a letter from COORDINATES, the first of a repeated key, and mistakes named.
TEST(ReadMachineIni, ReadsAsTheControllerDoes) {
    const std::string base =
        "# a mill\n[EMCMOT]\nSERVO_PERIOD=500000\n[TRAJ]\n; metric\nCOORDINATES = Z X Y\n"
        "MAX_LINEAR_VELOCITY = 100\nMAX_LINEAR_VELOCITY = 5\nARC_BLEND_OPTIMIZATION_DEPTH = 30\n"
        "[JOINT_0]\nMAX_VELOCITY = 10\nMAX_ACCELERATION = 100\n[JOINT_1]\nMAX_VELOCITY = 20\n"
        "MAX_ACCELERATION = 200\n[JOINT_2]\nMAX_VELOCITY = 30\nMAX_ACCELERATION = 300\n"
        "[AXIS_Y]\nMAX_ACCELERATION = 250\n";
    const auto machine = ReadMachineIni(base, "m");
    ASSERT_TRUE(std::holds_alternative<Machine>(machine)) << std::get<std::string>(machine);
    const Machine& m = std::get<Machine>(machine);
    EXPECT_DOUBLE_EQ(m.servoPeriod, 0.0005);
    EXPECT_DOUBLE_EQ(m.rapidVelocity, 100);
    EXPECT_EQ(m.lookAhead, 30);
    EXPECT_DOUBLE_EQ(m.axes[0].velocity, 20);  // X is joint 1
    EXPECT_DOUBLE_EQ(m.axes[1].velocity, 30);
    EXPECT_DOUBLE_EQ(m.axes[1].acceleration, 250);  // the axis over its joint
    EXPECT_DOUBLE_EQ(m.axes[2].acceleration, 100);
    const struct {
        std::string ini;
        const char* problem;
    } broken[] = {
        {base + "[X]\n", ""},
        {"[TRAJ]\nLINEAR_UNITS = furlong\n", "INI 里 [TRAJ] LINEAR_UNITS 不是 mm 或 inch"},
        {"[EMCMOT]\nSERVO_PERIOD = -1\n", "INI 里 [EMCMOT] SERVO_PERIOD 不是正数"},
        {"[EMCMOT]\nSERVO_PERIOD = 1ms\n", "INI 里 [EMCMOT] SERVO_PERIOD 不是正数"},
    };
    for (const auto& c : broken) {
        const auto read = ReadMachineIni(c.ini, "m");
        if (*c.problem == '\0') {
            EXPECT_TRUE(std::holds_alternative<Machine>(read)) << c.ini;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.ini;
            EXPECT_EQ(std::get<std::string>(read), c.problem);
        }
    }
}

TEST(DefaultMachine, NamesItsFigures) {
    EXPECT_EQ(DefaultMachine().name, "默认（快移 5000 mm/min，加速度 500 mm/s²）");
}

}  // namespace
}  // namespace gcode
