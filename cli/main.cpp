// The contour-gcode command: with no arguments, or only a file to open, it opens the window; with
// options it writes a contour program, or inspects one, without a display and without loading any
// GUI library.
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/process.h"
#include "cli/toolpath_report.h"
#include "form/messages.h"
#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "saving/whole_file.h"

namespace cli {

namespace {

int Generate(const GenerateRequest& request) {
    const gcode::GenerationOutcome outcome = gcode::GenerateContourProgram(request.parameters);
    if (std::holds_alternative<gcode::MissingInput>(outcome)) {
        PrintErrorLine(form::kMissingInputMessage);
        return kInputMissing;
    }
    if (std::holds_alternative<gcode::TooManyPasses>(outcome)) {
        PrintErrorLine(form::TooManyPassesMessage());
        return kTooManyPasses;
    }
    const gcode::CodePageText& program = std::get<gcode::ContourProgram>(outcome).text;
    if (!request.outputPath) {
        if (WriteAll(stdout, program)) return kDone;
        PrintErrorLine(std::string(form::kSaveFailedMessage) + "标准输出");
        return kFileFailed;
    }
    const saving::WriteResult result =
        saving::WriteWholeFile(NativePath(*request.outputPath), gcode::TextToBytes(program));
    if (result.Succeeded()) return kDone;
    PrintErrorLine(std::string(form::kSaveFailedMessage) + *request.outputPath);
    return kFileFailed;
}

// The machine of the INI file at `path`, or the line that says why there is none.
std::variant<gcode::Machine, std::string> ReadMachine(const std::string& path) {
    const std::optional<std::string> ini = ReadWholeFile(path);
    if (!ini) return "读取失败：" + path;
    auto machine = gcode::ReadMachineIni(*ini, path);
    if (const auto* problem = std::get_if<std::string>(&machine)) return path + "：" + *problem;
    return machine;
}

// The tool table of the file at `path`, or the line that says why there is none.
std::variant<gcode::ToolTable, std::string> ReadToolTable(const std::string& path) {
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return "读取失败：" + path;
    return gcode::ParseToolTable(*text, path);
}

int Inspect(const InspectRequest& request) {
    const std::string readFailed = "读取失败：" + request.path;
    // A file larger than the memory there is fails like one that cannot be read.
    try {
        auto machine =
            request.machinePath ? ReadMachine(*request.machinePath) : gcode::DefaultMachine();
        if (const auto* problem = std::get_if<std::string>(&machine)) {
            PrintErrorLine(*problem);
            return kFileFailed;
        }
        gcode::ToolTable tools;
        if (request.toolTablePath) {
            auto table = ReadToolTable(*request.toolTablePath);
            if (const auto* problem = std::get_if<std::string>(&table)) {
                PrintErrorLine(*problem);
                return kFileFailed;
            }
            tools = std::move(std::get<gcode::ToolTable>(table));
        }
        const std::optional<std::string> program = ReadWholeFile(request.path);
        if (!program) {
            PrintErrorLine(readFailed);
            return kFileFailed;
        }
        // Subroutines' files from the program's own folder, then from the folders given.
        std::vector<std::string> folders;
        if (request.path != "-") {
            const std::size_t slash = request.path.find_last_of("/\\");
            folders.push_back(slash == std::string::npos ? "." : request.path.substr(0, slash));
        }
        folders.insert(folders.end(), request.subroutineFolders.begin(),
                       request.subroutineFolders.end());
        const auto files = [&folders](std::string_view name) -> std::optional<std::string> {
            for (const std::string& folder : folders) {
                if (auto text = ReadWholeFile(folder + "/" + std::string(name))) return text;
            }
            return std::nullopt;
        };
        const gcode::Toolpath toolpath = gcode::ReadToolpath(*program, tools, files);
        if (!WriteAll(stdout, ToolpathReport(toolpath, std::get<gcode::Machine>(machine), tools))) {
            return kFileFailed;
        }
        return toolpath.problems.empty() ? kDone : kProblemsFound;
    } catch (const std::bad_alloc&) {
        PrintErrorLine(readFailed);
        return kFileFailed;
    }
}

int Run(const Request& request) {
    if (const auto* generate = std::get_if<GenerateRequest>(&request)) return Generate(*generate);
    if (const auto* inspect = std::get_if<InspectRequest>(&request)) return Inspect(*inspect);
    if (std::holds_alternative<HelpRequest>(request)) {
        return WriteAll(stdout, HelpText()) ? kDone : kFileFailed;
    }
    if (std::holds_alternative<VersionRequest>(request)) {
        return WriteAll(stdout, "contour-gcode " CONTOUR_VERSION "\n") ? kDone : kFileFailed;
    }
    PrintErrorLine(std::get<UsageError>(request).hint + "。用法见 --help。");
    return kUsageError;
}

}  // namespace

}  // namespace cli

int main(int argc, char** argv) {
    if (argc <= 1) return cli::OpenWindow(argv);
    const cli::Request request = cli::ParseArguments(cli::Utf8Arguments(argc, argv));
    // The window program takes the file as it was given.
    if (std::holds_alternative<cli::OpenRequest>(request)) return cli::OpenWindow(argv);
    cli::UseBinaryStandardStreams();
    return cli::Run(request);
}
