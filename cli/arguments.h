// What a run of the command line is asked to do, read from its arguments (after the program
// name, UTF-8) with CLI11. No I/O: the caller runs the request and prints what it gives.
//
// The six values are kept as the texts typed, converted to CodePageText, and read later exactly as
// the window reads its boxes; a value left out is the box's first text (length, width and depth
// empty, step 0.5, tool 2, radius 0). -o names the output file, --inspect a program to read
// ("-" for standard input) and --machine and --tool-table, beside it only, the machine's INI
// file and the tool table. A lone
// argument that is not an option names a program file for the window to open. --help and
// --version win over everything else.
//   {"--length", "100", "--width", "60", "--depth", "1", "--tool", "6"}
//     -> GenerateRequest {"100", "60", "1", "0.5", "6", "0"}, to standard output
//   {"--inspect", "-"}            -> InspectRequest {"-"}
//   {"--inspect", "a.nc", "--machine", "mill.ini"} -> InspectRequest {"a.nc", "mill.ini"}
//   {"--machine", "mill.ini"}     -> UsageError "--machine 只能与 --inspect 同用"
//   {"--inspect", "a.nc", "--tool-table", "mill.tbl"} -> InspectRequest {"a.nc", tools "mill.tbl"}
//   {"part.nc"}                   -> OpenRequest {"part.nc"}
//   {"--length"}                  -> UsageError "选项 --length 缺少值，或给了不止一次"
//   {"--lenght", "3"}             -> UsageError "不认识的参数：--lenght"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gcode/contour/contour_generator.h"

namespace cli {

struct GenerateRequest {
    gcode::ContourParameters parameters;
    std::optional<std::string> outputPath;  // UTF-8 as typed; none for standard output
};

struct InspectRequest {
    std::string path;  // UTF-8 as typed; "-" for standard input
    // The controller's INI file of the machine to time the program for (UTF-8 as typed); none
    // for the default machine.
    std::optional<std::string> machinePath;
    // Where the files of the subroutines the program calls are looked for after its own
    // folder, in this order (--subroutine-path, which may be given more than once).
    std::vector<std::string> subroutineFolders;
    // The tool table (--tool-table, UTF-8 as typed); none for every tool of length and
    // diameter 0.
    std::optional<std::string> toolTablePath;
};

struct OpenRequest {
    std::string path;  // UTF-8 as typed
};

struct HelpRequest {};
struct VersionRequest {};

struct UsageError {
    std::string hint;  // one line, UTF-8, without the line end
};

using Request = std::variant<GenerateRequest, InspectRequest, OpenRequest, HelpRequest,
                             VersionRequest, UsageError>;

Request ParseArguments(std::span<const std::string> arguments);

// The text --help prints: usage, options, exit codes and an example, in Chinese (UTF-8).
std::string HelpText();

}  // namespace cli
