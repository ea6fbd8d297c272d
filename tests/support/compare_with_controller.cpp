// Reads every G-code program under the folders given with the reader and with LinuxCNC's rs274,
// side by side, and reports how far they agree: files, accepted by rs274, and of the accepted
// programs how many the reader reads clean, how many move for move equal, how many it flags,
// with the first problems it names; and any program the reader reads clean that rs274 refuses.
// Programs with the same bytes count once.
//
//   compare_with_controller [--tool-table FILE] [--list] FOLDER...
//
// --tool-table runs both with that tool table (rs274 -t); --list prints a line for each file.
// Exits 1 when a program reads clean that rs274 refuses or that it moves otherwise: a picture
// that looks right but is not. Exits 0 otherwise, 2 on a usage error.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gcode/reader/toolpath.h"
#include "testing/controller_interpreter.h"

namespace {

bool IsProgram(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ngc" || extension == ".nc" || extension == ".gcode" ||
           extension == ".tap" || extension == ".cnc";
}

struct Tally {
    int files = 0;
    int accepted = 0;
    int readClean = 0;
    int equal = 0;
    int flagged = 0;
    int cleanButRefused = 0;
    std::map<std::string, int> firstProblems;  // of the flagged, by message
    std::vector<std::string> differences;      // read clean, not equal
    std::vector<std::string> wronglyClean;     // read clean, refused by rs274
};

// A problem's message without the numbers that vary from file to file.
std::string Kind(const std::string& message) {
    std::string kind;
    for (char c : message) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
            if (kind.empty() || kind.back() != '#') kind.push_back('#');
        } else {
            kind.push_back(c);
        }
    }
    return kind;
}

}  // namespace

int main(int argc, char** argv) {
    std::string toolTable;
    bool list = false;
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--tool-table" && i + 1 < argc) {
            toolTable = argv[++i];
        } else if (argument == "--list") {
            list = true;
        } else if (!argument.starts_with("-")) {
            folders.emplace_back(argument);
        } else {
            std::cerr << "usage: compare_with_controller [--tool-table FILE] [--list] FOLDER...\n";
            return 2;
        }
    }
    if (folders.empty()) {
        std::cerr << "usage: compare_with_controller [--tool-table FILE] [--list] FOLDER...\n";
        return 2;
    }
    // The same table on both sides; without one, every tool of length and diameter 0.
    std::string tableText;
    if (!toolTable.empty()) {
        std::ifstream in(toolTable, std::ios::binary);
        tableText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const gcode::ToolTable tools = ControllerToolTable(tableText);

    std::set<std::string> seen;
    Tally all;
    for (const auto& folder : folders) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && IsProgram(entry.path())) paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        Tally tally;
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            const std::string program((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
            if (!seen.insert(program).second) continue;
            ++tally.files;
            // Each program in its own folder, where both find the subroutines it calls.
            const SubroutineFolder folder{path.parent_path(), {}};
            const ControllerRun run = RunControllerInterpreter(program, tableText, folder);
            const gcode::Toolpath reading = gcode::ReadToolpath(program, tools, FilesOf(folder));
            const bool accepted = run.exitCode == 0;
            const bool clean = reading.problems.empty();
            const std::string difference = FirstDifference(program, reading, run);
            std::string verdict;
            if (accepted) ++tally.accepted;
            if (!accepted && clean) {
                ++tally.cleanButRefused;
                tally.wronglyClean.push_back(path.string() + ": " + run.refusedLine);
                verdict = "READ CLEAN, REFUSED";
            } else if (accepted) {
                if (clean) {
                    ++tally.readClean;
                    if (difference.empty()) {
                        ++tally.equal;
                        verdict = "equal";
                    } else {
                        tally.differences.push_back(path.string() + ": " + difference);
                        verdict = "differs";
                    }
                } else {
                    ++tally.flagged;
                    ++tally.firstProblems[Kind(reading.problems.front().message)];
                    verdict = "flagged: line " + std::to_string(reading.problems.front().line) +
                              " " + reading.problems.front().message;
                }
            } else {
                // The reader stops at the same line, the moves before it alike, or not.
                verdict = difference.empty() ? "refused, flagged alike" : "refused: " + difference;
            }
            if (list) std::cout << path.string() << "\t" << verdict << "\n";
        }
        const auto report = [](const std::string& title, const Tally& t) {
            std::cout << "== " << title << "\n"
                      << "files " << t.files << ", accepted by rs274 " << t.accepted
                      << ": read clean " << t.readClean << ", equal " << t.equal << ", flagged "
                      << t.flagged << "; read clean but refused by rs274 " << t.cleanButRefused
                      << "\n";
            for (const auto& [message, count] : t.firstProblems) {
                std::cout << "  flagged " << count << "× " << message << "\n";
            }
            for (const auto& line : t.differences) std::cout << "  differs: " << line << "\n";
            for (const auto& line : t.wronglyClean)
                std::cout << "  clean but refused: " << line << "\n";
        };
        report(folder.string(), tally);
        all.files += tally.files;
        all.accepted += tally.accepted;
        all.readClean += tally.readClean;
        all.equal += tally.equal;
        all.flagged += tally.flagged;
        all.cleanButRefused += tally.cleanButRefused;
        for (const auto& [message, count] : tally.firstProblems)
            all.firstProblems[message] += count;
        all.differences.insert(all.differences.end(), tally.differences.begin(),
                               tally.differences.end());
    }
    if (folders.size() > 1) {
        std::cout << "== all: files " << all.files << ", accepted " << all.accepted
                  << ": read clean " << all.readClean << ", equal " << all.equal << ", flagged "
                  << all.flagged << "; read clean but refused " << all.cleanButRefused << "\n";
        for (const auto& [message, count] : all.firstProblems) {
            std::cout << "  flagged " << count << "× " << message << "\n";
        }
    }
    if (all.accepted > 0) {
        std::cout << "equal move for move: " << std::fixed << std::setprecision(1)
                  << 100.0 * all.equal / all.accepted << " % of the programs rs274 accepts\n";
    }
    return all.cleanButRefused == 0 && all.differences.empty() ? 0 : 1;
}
