// Generated programs read by a real controller's interpreter (LinuxCNC's rs274, path in the
// RS274 environment variable): it must accept every word, and the deepest feed it reports must
// be the depth of the last pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gcode/contour_generator.h"

extern char** environ;

namespace {

struct Interpreted {
    int exitCode = -1;
    std::string canonical;  // the canonical machine commands rs274 writes
};

Interpreted Interpret(const std::string& program) {
    char folder[] = "/tmp/contour-rs274-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    const std::string in = std::string(folder) + "/program.ngc";
    const std::string out = std::string(folder) + "/canonical.txt";
    std::ofstream(in, std::ios::binary) << program;

    const char* rs274 = std::getenv("RS274");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = rs274 == nullptr ? "rs274" : rs274;
    std::string flag = "-g";
    char* argv[] = {path.data(), flag.data(), const_cast<char*>(in.c_str()),
                    const_cast<char*>(out.c_str()), nullptr};
    pid_t pid;
    Interpreted result;
    if (posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream canonical;
    canonical << std::ifstream(out).rdbuf();
    result.canonical = canonical.str();
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return result;
}

// The lowest Z of the straight feeds as rs274 prints it (four decimals), "none" without any.
std::string DeepestFeed(const std::string& canonical) {
    bool found = false;
    double deepest = 0;
    std::istringstream lines(canonical);
    for (std::string line; std::getline(lines, line);) {
        const auto call = line.find("STRAIGHT_FEED(");
        double x, y, z;
        if (call == std::string::npos ||
            std::sscanf(line.c_str() + call, "STRAIGHT_FEED(%lf, %lf, %lf", &x, &y, &z) != 3) {
            continue;
        }
        if (!found || z < deepest) deepest = z;
        found = true;
    }
    if (!found) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", deepest);
    return text;
}

TEST(Controller, AcceptsProgramsWithTheSmallestAndLargestDepths) {
    const struct {
        const char* depth;
        const char* step;
        const char* tool;
        const char* radius;
        const char* deepestFeed;  // "none" for a program without passes
    } cases[] = {
        {"1", "0.5", "6", "0", "-1.0000"},
        {"1", "0.5", "6", "10", "-1.0000"},
        {"1", "0.0001", "6", "0", "-1.0000"},  // depths from 0.00009999999747379 up
        {"3", "0.1", "5.9", "10", "-2.9000"},  // thirteen-digit depths, an odd tool
        {"2147483647", "214748.37", "6", "10", "-2147269001.6250"},
        {"0", "1e-45", "6", "10", "none"},  // a subnormal step without passes
        {"1", "0", "6", "0", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.depth) + " / " + c.step + ", tool " + c.tool + ", radius " +
                     c.radius);
        const auto outcome =
            gcode::GenerateContourProgram({"100", "60", c.depth, c.step, c.tool, c.radius});
        const auto& program = std::get<gcode::ContourProgram>(outcome);
        const Interpreted interpreted = Interpret(program.text);
        ASSERT_EQ(interpreted.exitCode, 0) << interpreted.canonical;
        EXPECT_NE(interpreted.canonical.find("PROGRAM_END"), std::string::npos);
        EXPECT_EQ(DeepestFeed(interpreted.canonical), c.deepestFeed);
    }
}

// The reader refuses what the generator must never write, so the test above can fail.
TEST(Controller, RefusesAnExponentInADepthWord) {
    const std::string program = "G01 Z-9.999999747379e-005\r\nM30\r\n%";
    EXPECT_NE(Interpret(program).exitCode, 0);
}

}  // namespace
