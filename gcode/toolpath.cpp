#include "gcode/toolpath.h"

#include <algorithm>
#include <string_view>

#include "gcode/block.h"
#include "gcode/interpreter.h"
#include "gcode/parameters.h"
#include "gcode/program_lexer.h"

namespace gcode {

namespace {

// The most moves ReadToolpath makes room for before it reads, about 14 MB: more than the longest
// program the generator writes holds (about 90,000).
constexpr std::size_t kReservedMoves = 120'000;

// Canned cycles make many moves of a short line; all lines together may make at most this many
// for each byte of the program, and this many more, which is far beyond what a program's
// cycles drill.
constexpr std::size_t kMoveBudgetPerByte = 4;
constexpr std::size_t kMoveBudget = 1'000'000;

// The names the controller's interpreter gives values of its own, which a program reads but may
// not set.
constexpr std::string_view kPredefinedNames[] = {"_X",
                                                 "_Y",
                                                 "_Z",
                                                 "_A",
                                                 "_B",
                                                 "_C",
                                                 "_U",
                                                 "_V",
                                                 "_W",
                                                 "_ABS_X",
                                                 "_ABS_Y",
                                                 "_ABS_Z",
                                                 "_ABS_A",
                                                 "_ABS_B",
                                                 "_ABS_C",
                                                 "_VMAJOR",
                                                 "_VMINOR",
                                                 "_LINE",
                                                 "_MOTION_MODE",
                                                 "_PLANE",
                                                 "_CCOMP",
                                                 "_METRIC",
                                                 "_IMPERIAL",
                                                 "_ABSOLUTE",
                                                 "_INCREMENTAL",
                                                 "_INVERSE_TIME",
                                                 "_UNITS_PER_MINUTE",
                                                 "_UNITS_PER_REV",
                                                 "_COORD_SYSTEM",
                                                 "_TOOL_OFFSET",
                                                 "_RETRACT_R_PLANE",
                                                 "_RETRACT_OLD_Z",
                                                 "_SPINDLE_RPM_MODE",
                                                 "_SPINDLE_CSS_MODE",
                                                 "_IJK_ABSOLUTE_MODE",
                                                 "_LATHE_DIAMETER_MODE",
                                                 "_LATHE_RADIUS_MODE",
                                                 "_SPINDLE_ON",
                                                 "_SPINDLE_CW",
                                                 "_MIST",
                                                 "_FLOOD",
                                                 "_SPEED_OVERRIDE",
                                                 "_FEED_OVERRIDE",
                                                 "_ADAPTIVE_FEED",
                                                 "_FEED_HOLD",
                                                 "_FEED",
                                                 "_RPM",
                                                 "_CURRENT_TOOL",
                                                 "_CURRENT_POCKET",
                                                 "_SELECTED_TOOL",
                                                 "_SELECTED_POCKET",
                                                 "_CALL_LEVEL",
                                                 "_REMAP_LEVEL",
                                                 "_VALUE",
                                                 "_VALUE_RETURNED",
                                                 "_TASK",
                                                 "_METRIC_MACHINE"};

// What a program's expressions read: the values it has set, and those of the machine's state
// as they are before the line being read.
class ProgramParameters final : public ParameterValues {
  public:
    ProgramParameters(const ParameterStore& store, const Interpreter& machine)
        : store_(store), machine_(machine) {}

    void AtLine(std::size_t line) { line_ = line; }

    std::optional<double> Numbered(int number) const override {
        return IsMachineParameter(number) ? machine_.MachineParameter(number)
                                          : store_.Numbered(number);
    }
    std::optional<double> Named(std::string_view name) const override {
        if (!IsPredefined(name)) return store_.Named(name);
        if (name == "_LINE") return static_cast<double>(line_);
        return machine_.PredefinedParameter(name);
    }
    bool IsPredefined(std::string_view name) const override {
        return std::find(std::begin(kPredefinedNames), std::end(kPredefinedNames), name) !=
               std::end(kPredefinedNames);
    }

  private:
    const ParameterStore& store_;
    const Interpreter& machine_;
    std::size_t line_ = 0;
};

}  // namespace

Toolpath ReadToolpath(std::string_view program, std::span<const Tool> tools) {
    Toolpath path;
    // Program lines run 10 to 20 bytes and most of them move: room for that many, without
    // counting the lines first, spares the copies of a growing vector. The cap keeps a long
    // text that moves little (blank lines, comments) from costing memory for moves it never
    // makes; a longer program grows the vector as it fills.
    path.moves.reserve(std::min(program.size() / 10, kReservedMoves));
    Interpreter machine(tools, kMoveBudgetPerByte * program.size() + kMoveBudget);
    bool opened = false;       // the first line was "%"
    bool ended = false;        // by M2, M30 or the "%" that closes the opening one
    std::size_t lastLine = 0;  // the last line with anything but blanks, up to the end
    ParameterStore store;
    ProgramParameters parameters(store, machine);
    ProgramLexer lexer(program, parameters);
    for (;;) {
        parameters.AtLine(lexer.Line().number + 1);
        if (!lexer.Next()) break;
        if (ended) break;  // the controller reads no further
        const LexedLine& line = lexer.Line();
        if (line.blank) continue;
        if (line.percent) {
            if (lastLine == 0) {
                opened = true;
            } else if (opened) {
                ended = true;
            } else {
                path.problems.push_back({line.number, ProblemKind::UnknownWord,
                                         "% 只能在程序的第一行，以及与之配对的最后一行"});
            }
            lastLine = line.number;
            continue;
        }
        lastLine = line.number;
        if (line.words.empty() && !line.problem) {
            // A comment alone, which stops a later "%" from opening the program, or settings
            // of parameters alone.
            store.Apply(line.assignments);
            continue;
        }
        std::optional<LineProblem> problem = line.problem;
        if (!problem) {
            Block block;
            problem = ReadBlock(line.words, block);
            if (!problem) problem = machine.Execute(block, line.number, path.moves);
        }
        if (problem) {
            path.problems.push_back({line.number, problem->kind, std::move(problem->message)});
            continue;
        }
        store.Apply(line.assignments);
        if (machine.Ended()) ended = true;
    }
    // Only a text of blanks is no program at all.
    if (!ended && lastLine != 0) {
        path.problems.push_back(
            {lastLine, ProblemKind::NoProgramEnd, "程序没有结束代码 M30、M2 或 %"});
    }
    return path;
}

}  // namespace gcode
