// The estimate against LinuxCNC's own trajectory planner, run on its simulated machine with the
// same INI file: programs of every kind, each in every path mode, on a fast and a slow machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "gcode/timing/cycle_time.h"
#include "testing/controller_planner.h"
#include "testing/files.h"

namespace {

using gcode::Machine;

std::string Printed(const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

struct Program {
    std::string name;
    std::string text;
    double tolerance = 0;  // how far the estimate may be from the planner, as a share
};

// This tool's own program for a part with a 2 mm tool, at a feed of its own.
std::string OwnProgram(const char* length, const char* width, const char* depth, const char* step,
                       const char* radius, int feed) {
    const auto outcome = gcode::GenerateContourProgram({length, width, depth, step, "2", radius});
    std::string text = std::get<gcode::ContourProgram>(outcome).text;
    text.replace(text.find("F200"), 4, "F" + std::to_string(feed));
    return text;
}

// A CAM finishing stroke: a wave of `count` straight segments `step` mm long, back and forth.
std::string Surface(int count, double step, int feed) {
    std::string text = Printed("G0 X0 Y0 Z1\nG1 Z0 F%d\n", feed);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= count; ++i) {
            const double x = (pass == 0 ? i : count - i) * step;
            text += Printed("X%.4f Y%.4f Z%.4f\n", x, pass * 0.5 + 0.4 * std::sin(x),
                            -0.2 * std::cos(x * 0.7));
        }
    }
    return text + "G0 Z5\nM2\n";
}

// A circle, S-curves of falling radius, a half circle, a line and a helix.
std::string Arcs(int feed) {
    return Printed(
        "G0 X0 Y0\nG1 X3 F%d\nG2 X3 Y0 I0 J3\nG3 X7 Y0 R2\nG2 X10 Y0 R1.5\nG3 X12 Y0 R1\n"
        "G2 X12 Y4 I0 J2\nG1 X3 Y4\nG3 X3 Y4 I-1.5 J0 Z-1\nG0 Z2\nM2\n",
        feed);
}

std::string Drilling(int feed) {
    return Printed(
        "G0 Z2\nG0 X3 Y3\nG99 G81 R1 Z-1 F%d\nG98 G83 R1 Z-2 Q1 X6 Y5\nG82 R1 Z-1 P0.1 X9\n"
        "G80\nG0 Z2\nM2\n",
        feed);
}

std::string Rapids() {
    return "G0 X12\nY6\nX0 Y0\nZ3\nX6 Y3 Z1\nX3\nX3.5\nX12 Y9\nG0 X0 Y0 Z0\nM2\n";
}

std::vector<Program> Suite() {
    const std::vector<Program> bodies = {
        {"own 6x4 square F3000", OwnProgram("6", "4", "1", "1", "0", 3000)},
        {"own 8x5 R2 F1500", OwnProgram("8", "5", "1", "1", "2", 1500)},
        {"surface 40 x 0.1 F1500", Surface(40, 0.1, 1500)},
        {"surface 16 x 0.5 F3000", Surface(16, 0.5, 3000)},
        {"arcs F2400", Arcs(2400)},
        {"drilling F1200", Drilling(1200)},
        {"rapids", Rapids()},
    };
    // Each mode with the programs that tell most about it (every program has rapids), so that
    // the planner's real time stays short. Exact stop is the planner's own physics; exact path
    // and blending are modelled on its rules (kinks, rounding arcs, blends by overlap, joined
    // moves) but not cycle for cycle, and arcs rounded into arcs least closely.
    const struct {
        const char* words;
        double tolerance;
        std::vector<std::size_t> bodies;
    } modes[] = {{"G61.1", 0.015, {0, 2, 4, 5}},
                 {"G61", 0.02, {1, 2, 3, 6}},
                 {"G64", 0.025, {0, 2, 4, 6}},
                 {"G64 P0.02", 0.01, {1, 2, 3, 5}}};
    std::vector<Program> suite;
    for (const auto& mode : modes) {
        for (const std::size_t body : mode.bodies) {
            suite.push_back({bodies[body].name + ", " + mode.words,
                             std::string("G21 G90 G17 ") + mode.words + "\n" + bodies[body].text,
                             mode.tolerance});
        }
    }
    return suite;
}

void CompareWithPlanner(const std::string& ini) {
    const auto machine = gcode::ReadMachineIni(ini, "test");
    ASSERT_TRUE(std::holds_alternative<Machine>(machine)) << std::get<std::string>(machine);
    const std::vector<Program> suite = Suite();
    std::vector<std::string> texts;
    for (const Program& program : suite) texts.push_back(program.text);
    const std::vector<PlannerRun> runs = RunControllerPlanner(ini, texts);
    double planned = 0;
    double estimated = 0;
    for (std::size_t i = 0; i < suite.size(); ++i) {
        SCOPED_TRACE(suite[i].name);
        ASSERT_EQ(runs[i].error, "");
        const gcode::Toolpath toolpath = gcode::ReadToolpath(suite[i].text);
        ASSERT_TRUE(toolpath.problems.empty()) << toolpath.problems.front().message;
        const double estimate =
            gcode::EstimateCycleTime(toolpath.moves, std::get<Machine>(machine)).seconds;
        // The controller's task waits out a dwell with the planner at rest: the planner's clock
        // leaves it out, the machine does not.
        double planner = runs[i].seconds;
        for (const gcode::Move& move : toolpath.moves) planner += move.seconds;
        std::printf("%-36s planner %7.3f s  estimate %7.3f s  ratio %.3f\n", suite[i].name.c_str(),
                    planner, estimate, estimate / planner);
        std::fflush(stdout);
        EXPECT_NEAR(estimate / planner, 1, suite[i].tolerance);
        planned += planner;
        estimated += estimate;
    }
    std::printf("suite: planner %.3f s  estimate %.3f s  ratio %.4f\n", planned, estimated,
                estimated / planned);
    EXPECT_NEAR(estimated / planned, 1, 0.01);
}

TEST(CycleTimeAgainstPlanner, FastMachine) {
    CompareWithPlanner(Contents(std::string(TIMING_FIXTURES) + "/fast.ini"));
}

TEST(CycleTimeAgainstPlanner, SlowMachine) {
    CompareWithPlanner(Contents(std::string(TIMING_FIXTURES) + "/slow.ini"));
}

}  // namespace
