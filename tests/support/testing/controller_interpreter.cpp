#include "testing/controller_interpreter.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

extern char** environ;

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The numbers between the parentheses of one canonical call.
std::vector<double> Arguments(const std::string& call) {
    std::vector<double> values;
    const char* at = call.c_str() + call.find('(') + 1;
    for (char* end;; at = end + 1) {
        values.push_back(std::strtod(at, &end));
        if (*end != ',') break;
    }
    return values;
}

bool Calls(const std::string& line, const char* call) {
    return line.find(call) != std::string::npos;
}

// rs274 -g in out, its standard output discarded and its errors written to `errors`. It maps a
// tool table file in $HOME that every run truncates, so runs side by side (ctest -j) kill each
// other with SIGBUS; each gets `home` instead.
int Interpret(const std::filesystem::path& in, const std::filesystem::path& out,
              const std::filesystem::path& errors, const std::filesystem::path& home) {
    std::vector<std::string> variables = {"HOME=" + home.string()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).starts_with("HOME=")) continue;
        variables.emplace_back(*variable);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = CONTROLLER_INTERPRETER;
    std::string flag = "-g";
    std::string inPath = in.string();
    std::string outPath = out.string();
    char* argv[] = {path.data(), flag.data(), inPath.data(), outPath.data(), nullptr};
    pid_t pid;
    int exitCode = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environment.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return exitCode;
}

}  // namespace

ControllerRun RunControllerInterpreter(std::string_view program) {
    char pattern[] = "/tmp/contour-controller-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "in.ngc", std::ios::binary) << program;

    ControllerRun run;
    run.exitCode = Interpret(folder / "in.ngc", folder / "out.txt", folder / "errors.txt", folder);
    std::ifstream out(folder / "out.txt");
    double unit = 1;
    double feedRate = 0;  // mm/min
    for (std::string line; std::getline(out, line);) {
        if (Calls(line, "USE_LENGTH_UNITS(CANON_UNITS_INCHES)")) unit = kMillimetresPerInch;
        if (Calls(line, "USE_LENGTH_UNITS(CANON_UNITS_MM)")) unit = 1;
        if (Calls(line, "SET_FEED_RATE(")) feedRate = Arguments(line)[0] * unit;
        if (Calls(line, "PROGRAM_END(")) run.programEnded = true;
        const bool traverse = Calls(line, "STRAIGHT_TRAVERSE(");
        if (traverse || Calls(line, "STRAIGHT_FEED(")) {
            const auto v = Arguments(line);
            run.moves.push_back({traverse ? gcode::MoveKind::Rapid : gcode::MoveKind::Feed,
                                 {v[0] * unit, v[1] * unit, v[2] * unit},
                                 {},
                                 traverse ? 0 : feedRate,
                                 unit});
        } else if (Calls(line, "ARC_FEED(")) {
            // end x, end y, centre x, centre y, turns (negative clockwise), end z, a, b, c
            const auto v = Arguments(line);
            run.moves.push_back(
                {v[4] < 0 ? gcode::MoveKind::ArcClockwise : gcode::MoveKind::ArcCounterClockwise,
                 {v[0] * unit, v[1] * unit, v[5] * unit},
                 {v[2] * unit, v[3] * unit, 0},
                 feedRate,
                 unit});
        }
    }
    // It prints "executing", the reason, then the line it refused.
    std::ifstream errors(folder / "errors.txt");
    for (std::string line; std::getline(errors, line);) {
        if (!line.empty() && run.exitCode != 0) run.refusedLine = line;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}
