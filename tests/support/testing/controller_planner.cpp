#include "testing/controller_planner.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gcode/geometry/arc_geometry.h"
#include "gcode/reader/toolpath.h"
#include "testing/files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// What every run shares: the display is the driver, the HAL file the machine without hardware
// that counts the planner's time; three joints X Y Z with trivial kinematics.
std::string ControllerSections(const fs::path& folder) {
    std::ostringstream text;
    text << "[EMC]\nVERSION = 1.1\n"
         << "[DISPLAY]\nDISPLAY = " << PLANNER_DRIVER << "\n"
         << "[TASK]\nTASK = milltask\nCYCLE_TIME = 0.001\n"
         << "[RS274NGC]\nPARAMETER_FILE = " << (folder / "planner.var").string() << "\n"
         << "[EMCIO]\nEMCIO = io\nCYCLE_TIME = 0.100\nTOOL_TABLE = "
         << (folder / "tool.tbl").string() << "\n"
         << "[HAL]\nHALFILE = " << PLANNER_HAL << "\n"
         << "[KINS]\nJOINTS = 3\nKINEMATICS = trivkins coordinates=XYZ\n";
    return text.str();
}

// The real-time process refuses to run as root and drops to this user instead.
std::string UnprivilegedUid() {
    const passwd* nobody = getpwnam("nobody");
    return std::to_string(nobody != nullptr ? nobody->pw_uid : 65534);
}

int RunController(const fs::path& folder) {
    std::vector<std::string> variables = {
        "HOME=" + (folder / "home").string(),
        "RUNTESTS=1",
        "RTAPI_UID=" + UnprivilegedUid(),
        // A socket path is short (108 bytes), so it stays in this folder under /tmp.
        "RTAPI_FIFO_PATH=" + (folder / "fifo" / "rtapi").string(),
        "CONTOUR_PLANNER_PROGRAMS=" + (folder / "programs").string(),
        "CONTOUR_PLANNER_TIMES=" + (folder / "times").string(),
        "CONTOUR_PLANNER_ASKER=" + std::to_string(getpid()),
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string_view name(*variable);
        if (name.starts_with("HOME=") || name.starts_with("RTAPI_")) continue;
        variables.emplace_back(*variable);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string log = (folder / "log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string path = LINUXCNC;
    std::string flag = "-r";
    std::string ini = (folder / "machine.ini").string();
    std::vector<char*> argv = {path.data(), flag.data(), ini.data(), nullptr};
    pid_t pid;
    int exitCode = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environment.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return exitCode;
}

// The line of the program's last move that goes somewhere, as the reader sees it: the
// controller has run the program to its end when its motion has reached that line and stopped.
std::uint32_t LastMotionLine(const std::string& program) {
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    for (auto move = path.moves.rbegin(); move != path.moves.rend(); ++move) {
        if (move->kind != gcode::MoveKind::Dwell && gcode::MoveLength(*move) > 0) return move->line;
    }
    return 0;
}

}  // namespace

std::vector<PlannerRun> RunControllerPlanner(std::string_view machineIni,
                                             const std::vector<std::string>& programs) {
    std::string pattern = (fs::temp_directory_path() / "contour-planner-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    // The real-time process, run as the unprivileged user, reaches its socket through here.
    chmod(folder.c_str(), 0755);
    fs::create_directory(folder / "home");
    fs::create_directory(folder / "fifo");
    chmod((folder / "fifo").c_str(), 01777);
    Put(folder / "machine.ini", std::string(machineIni) + "\n" + ControllerSections(folder));
    Put(folder / "planner.var", "");
    Put(folder / "tool.tbl", "T1 P1 D6 Z0 ;\nT2 P2 D10 Z0 ;\n");
    std::string listing;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        fs::path program = folder / ("program" + std::to_string(i) + ".ngc");
        Put(program, programs[i]);
        listing += program.string() + "\t" + std::to_string(LastMotionLine(programs[i])) + "\n";
    }
    Put(folder / "programs", listing);

    int exitCode = RunController(folder);
    std::vector<PlannerRun> runs(programs.size());
    std::ifstream times(folder / "times");
    std::string line;
    for (PlannerRun& run : runs) {
        if (!std::getline(times, line)) {
            run.error = "the controller gave no time (exit code " + std::to_string(exitCode) +
                        "):\n" + Contents(folder / "log");
        } else if (line.starts_with("error")) {
            run.error = line;
        } else {
            run.seconds = std::stod(line);
        }
    }
    fs::remove_all(folder);
    return runs;
}
