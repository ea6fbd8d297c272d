/*
 * Turns the command line into one request: open a file in the window, inspect a program, generate
 * a contour program, show help or version, or a usage error that carries a hint. ParseArguments
 * builds a CLI11 parser from the table of value options, seeding each value with the first text of
 * the matching window box, then checks the option combinations in a fixed order and converts each
 * value from UTF-8 into the parameters' text. HelpText draws on the same box defaults and on the
 * exit-status table, so the help shows what a left-out option really takes and what each status
 * means.
 */
#include "cli/arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "form/controls.h"
#include "form/messages.h"
#include "opening/utf8_text.h"

namespace cli {

namespace {

// One value option: its name, where its text goes, and the window's box whose first text it
// takes when left out.
struct ValueOption {
    const char* name;
    // A pointer to member, so that one loop in ParseArguments can write each option's converted
    // text into its own field.
    gcode::CodePageText gcode::ContourParameters::*parameter;
    form::Control box;
};

// ParseArguments keeps values and the generate options in this order, and then pushes -o after
// them, so -o is the last generate option.
constexpr ValueOption kValueOptions[] = {
    {"--length", &gcode::ContourParameters::length, form::Control::LengthBox},
    {"--width", &gcode::ContourParameters::width, form::Control::WidthBox},
    {"--depth", &gcode::ContourParameters::depth, form::Control::DepthBox},
    {"--step", &gcode::ContourParameters::stepDown, form::Control::StepDownBox},
    {"--tool", &gcode::ContourParameters::toolDiameter, form::Control::ToolDiameterBox},
    {"--radius", &gcode::ContourParameters::cornerRadius, form::Control::CornerRadiusBox},
};

// The text a left-out value takes, as typed (UTF-8).
std::string FirstText(form::Control box) {
    return std::string(form::Describe(box).firstText);
}

// The name CLI11 puts before the first colon of its message.
std::string OptionName(const CLI::Error& error) {
    const std::string_view message = error.what();
    // With no colon in the message, find gives npos and substr keeps the whole message.
    return std::string(message.substr(0, message.find(':')));
}

UsageError ParseErrorHint(const CLI::ParseError& error) {
    // The hint is chosen by the exception's concrete CLI11 type; any other parse error gets the
    // general hint.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        return {"选项 " + OptionName(error) + " 缺少值，或给了不止一次"};
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
        return {"--inspect 不能与生成程序的选项同用"};
    }
    return {"参数有误"};
}

// What each exit status means, in the order of the statuses.
std::string ExitStatusLines() {
    const std::pair<int, std::string> meanings[] = {
        {kDone, "完成（--inspect：程序没有问题）"},
        {kProblemsFound, "--inspect 发现了问题"},
        {kUsageError, "用法错误（未知选项、缺少值），或打不开窗口"},
        {kInputMissing,
         std::string(form::kMissingInputMessage) + "（长、宽、高、下刀或刀直径为空或没给）"},
        {kTooManyPasses, form::TooManyPassesMessage()},
        {kFileFailed,
         std::string(form::kSaveFailedMessage) +
             "文件（--inspect：读取失败：文件，机床 INI 文件读不出机床，或刀具表有读不懂的行）"},
    };
    std::string lines = "退出码：\n";
    for (const auto& [status, meaning] : meanings) {
        lines += "  " + std::to_string(status) + "  " + meaning + "\n";
    }
    return lines;
}

}  // namespace

Request ParseArguments(std::span<const std::string> arguments) {
    // A lone argument that does not start with '-' is a file to open, checked before CLI11 sees
    // it. Example: "part.nc" gives an OpenRequest, while a lone "-o" goes on to the parser.
    if (arguments.size() == 1 && !arguments.front().starts_with('-')) {
        return OpenRequest{arguments.front()};
    }
    CLI::App app;
    // Called with no name, set_help_flag removes CLI11's built-in help flag, so --help is
    // registered below as a plain flag and answered as a HelpRequest.
    app.set_help_flag();
    // Unknown arguments are collected and named in the hint rather than thrown.
    app.allow_extras(true);

    std::string values[std::size(kValueOptions)];
    std::vector<CLI::Option*> generateOptions;
    for (std::size_t i = 0; i < std::size(kValueOptions); ++i) {
        // Each value starts as its box's first text, so an option that is left out keeps that
        // default and an option that is given overwrites it.
        values[i] = FirstText(kValueOptions[i].box);
        generateOptions.push_back(app.add_option(kValueOptions[i].name, values[i]));
    }
    std::string outputPath;
    generateOptions.push_back(app.add_option("-o", outputPath));
    std::string inspectPath;
    CLI::Option* inspect = app.add_option("--inspect", inspectPath);
    // If --inspect comes with any value option or with -o, CLI11 throws ExcludesError, which
    // ParseErrorHint turns into its own hint.
    for (CLI::Option* option : generateOptions) inspect->excludes(option);
    std::string machinePath;
    const CLI::Option* machine = app.add_option("--machine", machinePath);
    std::vector<std::string> subroutineFolders;
    // needs(inspect) makes the option an error without --inspect; take_all keeps the folders from
    // every use of the option, not only from the last.
    app.add_option("--subroutine-path", subroutineFolders)->needs(inspect)->take_all();
    std::string toolTablePath;
    const CLI::Option* toolTable = app.add_option("--tool-table", toolTablePath);
    const CLI::Option* help = app.add_flag("--help");
    const CLI::Option* version = app.add_flag("--version");

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        // The vector overload of parse consumes its arguments from the back, which is why the list
        // was reversed.
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // --help and --version answer even beside a mistake.
        const auto asked = [&](std::string_view flag) {
            // The original arguments are searched because the throw came before any flag count
            // could be read; only exact matches count.
            return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
        };
        if (asked("--help")) return HelpRequest{};
        if (asked("--version")) return VersionRequest{};
        return ParseErrorHint(error);
    }
    // Help wins over version, and both win over the checks below, so "--help --bogus" still shows
    // the help.
    if (help->count() > 0) return HelpRequest{};
    if (version->count() > 0) return VersionRequest{};
    // With allow_extras, arguments that CLI11 did not match are kept in remaining(); only the
    // first of them is named.
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
        return UsageError{"不认识的参数：" + extras.front()};
    }
    // Each of these two checks names its option alone, so the user sees which option needs
    // --inspect.
    if (machine->count() > 0 && inspect->count() == 0) {
        return UsageError{"--machine 只能与 --inspect 同用"};
    }
    if (toolTable->count() > 0 && inspect->count() == 0) {
        return UsageError{"--tool-table 只能与 --inspect 同用"};
    }
    if (inspect->count() > 0) {
        // The machine and the tool table stay nullopt unless given, so an empty path that was
        // given still counts as given.
        InspectRequest request{inspectPath, std::nullopt, subroutineFolders, std::nullopt};
        if (machine->count() > 0) request.machinePath = machinePath;
        if (toolTable->count() > 0) request.toolTablePath = toolTablePath;
        return request;
    }

    GenerateRequest request;
    for (std::size_t i = 0; i < std::size(kValueOptions); ++i) {
        // Utf8ToText gives nothing for bytes that are not valid UTF-8; the first such option stops
        // with a hint that names it.
        std::optional<gcode::CodePageText> text = opening::Utf8ToText(values[i]);
        if (!text)
            return UsageError{std::string("选项 ") + kValueOptions[i].name +
                              " 的值不是 UTF-8 文本"};
        // Every field in the table is assigned here, including the ones that kept their defaults.
        request.parameters.*kValueOptions[i].parameter = std::move(*text);
    }
    // generateOptions.back() is -o; without it outputPath stays unset, and the help says output
    // then goes to standard output.
    if (generateOptions.back()->count() > 0) request.outputPath = outputPath;
    return request;
}

std::string HelpText() {
    // The defaults shown for step, tool and radius are read from the boxes' first texts at run
    // time, the same texts that ParseArguments gives a left-out option.
    return std::string(
               "用法：\n"
               "  contour-gcode                      打开窗口\n"
               "  contour-gcode 文件                 打开窗口，G代码框里是这个文件的程序\n"
               "  contour-gcode --length 长 --width 宽 --depth 高 [--step 下刀] [--tool 刀直径]\n"
               "                [--radius 弧半径] [-o 文件]\n"
               "  contour-gcode --inspect 文件|- [--machine 机床INI文件]\n"
               "                [--tool-table 刀具表文件] [--subroutine-path 文件夹]...\n"
               "  contour-gcode --help | --version\n"
               "\n"
               "生成沿矩形轮廓分层铣削的G代码（单位：毫米），与窗口保存的文件逐字节相同。\n"
               "数值按窗口编辑框的读法读取：全角数字、“12毫米”、“1e2”都可以；\n"
               "没给的选项取窗口编辑框的初始值。\n"
               "\n"
               "选项：\n"
               "  --length 长        矩形的长\n"
               "  --width 宽         矩形的宽\n"
               "  --depth 高         铣削深度\n"
               "  --step 下刀        每次下刀量（默认 ") +
           FirstText(form::Control::StepDownBox) +
           "）\n"
           "  --tool 刀直径      刀直径（默认 " +
           FirstText(form::Control::ToolDiameterBox) +
           "）\n"
           "  --radius 弧半径    弧半径（默认 " +
           FirstText(form::Control::CornerRadiusBox) +
           "：直角）\n"
           "  -o 文件            "
           "写入文件：先写同一文件夹里的临时文件再改名，失败时原文件不变；\n"
           "                     不给则写到标准输出\n"
           "  --inspect 文件     读取G代码文件（- 为标准输入），列出下刀次数、最深Z、范围、\n"
           "                     进给与快移长度、按编程进给的进给时间、快移时间、\n"
           "                     按机床加减速计算的加工时间，以及带行号的问题\n"
           "  --machine 文件     与 --inspect 同用：按 LinuxCNC 的机床 INI 文件（[TRAJ]、\n"
           "                     [AXIS_X]…、[EMCMOT] SERVO_PERIOD）计算加工时间；\n"
           "                     不给则按默认机床（快移 5000 mm/min，加速度 500 mm/s²）\n"
           "  --tool-table 文件  与 --inspect 同用：LinuxCNC 格式的刀具表（T1 P1 Z12.979 D6），\n"
           "                     长度 Z 和直径 D 按程序的单位；G43 取刀长，G41/G42 取刀径；\n"
           "                     不给则每把刀的刀长、刀径都按 0，Z 按程序写的画\n"
           "  --subroutine-path 文件夹\n"
           "                     o<名> call 调用的子程序文件（名.ngc）先在程序所在文件夹找，\n"
           "                     再依次在这些文件夹找（可给多次）\n"
           "  --help             显示本帮助\n"
           "  --version          显示版本\n"
           "\n" +
           ExitStatusLines() +
           "\n"
           "例：\n"
           "  contour-gcode --length 100 --width 60 --depth 1 --tool 6 --radius 10 -o 零件.nc\n";
}

}  // namespace cli
