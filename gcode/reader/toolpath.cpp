#include "gcode/reader/toolpath.h"

#include <algorithm>
#include <iterator>

#include "gcode/reader/block.h"
#include "gcode/reader/interpreter.h"
#include "gcode/reader/program_lexer.h"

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

Toolpath Read(std::string_view program, std::span<const Tool> tools, ReadingWatch* watch) {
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
    ProgramLexer lexer(program);
    while (lexer.Next()) {
        if (ended) break;  // the controller reads no further
        const LexedLine& line = lexer.Line();
        if (watch != nullptr && line.number % ReadingWatch::kWatchedLines == 0) {
            watch->linesRead.store(line.number, std::memory_order_relaxed);
            if (watch->stop.stop_requested()) return path;
        }
        if (line.blank) continue;
        if (line.percent) {
            if (lastLine == 0) {
                opened = true;
            } else if (opened) {
                ended = true;
            } else {
                path.problems.push_back({line.number, ProblemKind::MisplacedPercent,
                                         "% 只能在程序的第一行，以及与之配对的最后一行"});
            }
            lastLine = line.number;
            continue;
        }
        if (line.words.empty() && !line.problem) {
            // A comment alone, which stops a later "%" from opening the program.
            lastLine = line.number;
            continue;
        }
        lastLine = line.number;
        std::optional<LineProblem> problem = line.problem;
        if (!problem) {
            Block block;
            problem = ReadBlock(line.words, block);
            const std::size_t before = path.moves.size();
            if (!problem) problem = machine.Execute(block, line.number, path.moves);
            if (!problem && path.moves.size() > before) {
                const MoveModes modes = machine.Modes();
                if (path.modeChanges.empty() || !(path.modeChanges.back().modes == modes)) {
                    path.modeChanges.push_back({before, modes});
                }
            }
        }
        if (problem) {
            path.problems.push_back({line.number, problem->kind, std::move(problem->message)});
        } else if (machine.Ended()) {
            ended = true;
        }
    }
    // Only a text of blanks is no program at all.
    if (!ended && lastLine != 0) {
        path.problems.push_back(
            {lastLine, ProblemKind::NoProgramEnd, "程序没有结束代码 M30、M2 或 %"});
    }
    return path;
}

}  // namespace

Toolpath ReadToolpath(std::string_view program, std::span<const Tool> tools) {
    return Read(program, tools, nullptr);
}

MoveModes ModesOfMove(const Toolpath& path, std::size_t index) {
    const auto after = std::upper_bound(
        path.modeChanges.begin(), path.modeChanges.end(), index,
        [](std::size_t move, const ModeChange& change) { return move < change.firstMove; });
    return after == path.modeChanges.begin() ? MoveModes{} : std::prev(after)->modes;
}

Toolpath ReadToolpath(std::string_view program, std::span<const Tool> tools, ReadingWatch& watch) {
    return Read(program, tools, &watch);
}

}  // namespace gcode
