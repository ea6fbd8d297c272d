#include "testing/controller_planner.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gcode/geometry/arc_geometry.h"
#include "gcode/reader/toolpath.h"
#include "testing/files.h"
#include "testing/process.h"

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
    return RunProgram({
        .program = LINUXCNC,
        .arguments = {"-r", (folder / "machine.ini").string()},
        .environment =
            {
                "HOME=" + (folder / "home").string(),
                "RUNTESTS=1",
                "RTAPI_UID=" + UnprivilegedUid(),
                // A socket path is short (108 bytes), so it stays in this folder under /tmp.
                "RTAPI_FIFO_PATH=" + (folder / "fifo" / "rtapi").string(),
                "CONTOUR_PLANNER_PROGRAMS=" + (folder / "programs").string(),
                "CONTOUR_PLANNER_TIMES=" + (folder / "times").string(),
                "CONTOUR_PLANNER_ASKER=" + std::to_string(getpid()),
            },
        .folder = folder,
        .output = folder / "log",
        .errors = {},  // beside the output
    });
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
