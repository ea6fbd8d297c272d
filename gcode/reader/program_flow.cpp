#include "gcode/reader/program_flow.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "gcode/reader/block.h"
#include "gcode/reader/interpreter.h"
#include "gcode/reader/parameters.h"
#include "gcode/reader/program_lexer.h"

namespace gcode {

namespace {

using Place = ProgramLexer::Place;
using W = ControlWord;

// Room for moves is made before reading, one for each line long enough to move ("X1" and its
// line end), and at most one for every this many bytes, so that a text of short comments does
// not claim memory it never fills: a program whose lines are shorter grows the vector as it
// fills.
constexpr std::size_t kShortestMovingLine = 4;
constexpr std::size_t kBytesPerReservedMove = 16;

// The lines of the text that may make a move, counted by their ends: a pass over the text that
// costs far less than the copies, and the memory touched, of a vector that grows by doubling.
std::size_t MovingLines(std::string_view program) {
    std::size_t lines = 0;
    const char* at = program.data();
    const char* const end = at + program.size();
    while (at != end) {
        const auto* next =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char* const lineEnd = next == nullptr ? end : next;
        if (static_cast<std::size_t>(lineEnd - at) >= kShortestMovingLine) ++lines;
        at = next == nullptr ? end : next + 1;
    }
    return lines;
}

// Canned cycles make many moves of a short line; all lines together may make at most this many
// for each byte of the program, and this many more, which is far beyond what a program's
// cycles drill.
constexpr std::size_t kMoveBudgetPerByte = 4;
constexpr std::size_t kMoveBudget = 1'000'000;

// Where a probing line's results go: #5061 to #5070.
constexpr int kFirstProbeParameter = 5061;

// Calls deeper than this stop: a subroutine that calls itself without end.
constexpr std::size_t kMaxCallDepth = 200;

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

// What a program's expressions read: the values it has set, those of the machine's state as
// they are before the line being read, and what the last subroutine returned.
class ProgramParameters final : public ParameterValues {
  public:
    ProgramParameters(const ParameterStore& store, const Interpreter& machine)
        : store_(store), machine_(machine) {}

    std::size_t line = 0;
    double value = 0;            // #<_value>: what the last return or endsub gave
    bool valueReturned = false;  // #<_value_returned>

    std::optional<double> Numbered(int number) const override {
        return IsMachineParameter(number) ? machine_.MachineParameter(number)
                                          : store_.Numbered(number);
    }
    std::optional<double> Named(std::string_view name) const override {
        if (!IsPredefined(name)) return store_.Named(name);
        if (name == "_LINE") return static_cast<double>(line);
        if (name == "_VALUE") return value;
        if (name == "_VALUE_RETURNED") return valueReturned ? 1.0 : 0.0;
        if (name == "_CALL_LEVEL") return static_cast<double>(store_.CallDepth());
        // Read as the controller's preview and standalone interpreter read it: not the task
        // that runs the machine, no remapped code.
        if (name == "_TASK" || name == "_REMAP_LEVEL") return 0.0;
        return machine_.PredefinedParameter(name);
    }
    bool IsPredefined(std::string_view name) const override {
        return std::find(std::begin(kPredefinedNames), std::end(kPredefinedNames), name) !=
               std::end(kPredefinedNames);
    }

  private:
    const ParameterStore& store_;
    const Interpreter& machine_;
};

// A program text and the lexer that walks it: the program itself, or a subroutine's file.
struct Source {
    std::string text;  // a file's; the program's own is not copied
    std::string name;  // the file's name; "" for the program
    std::unique_ptr<ProgramLexer> lexer;
};

// A control structure being run: an if, a loop, or a call with where it returns to.
struct Frame {
    enum class Kind { If, While, Do, Repeat, Call, Subprogram };
    Frame(Kind kind, std::string label, std::size_t source, Place place)
        : kind(kind), label(std::move(label)), source(source), place(place) {}

    Kind kind;
    std::string label;
    std::size_t source = 0;    // of the structure; for a call, of the line that called
    Place place;               // a loop's first line; where a call returns to
    bool taken = false;        // an if: a branch has run
    double count = 0;          // a repeat: the times left; an M98: the repeats left
    Place start;               // an M98: the subprogram's first line, for its repeats
    std::size_t callLine = 0;  // a call: the line that called, in the program itself
};

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string Label(const std::string& label) {
    return std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? "o" + label
               : "o<" + Lower(EchoWord(label)) + ">";
}

// The word of an M98 or M99 on a line, if there is one.
int SubprogramCode(const LexedLine& line) {
    for (const Word& word : line.words) {
        if (word.letter == 'M' && (word.value == 98 || word.value == 99)) {
            return static_cast<int>(word.value);
        }
    }
    return 0;
}

// Asks the system to back the moves' memory with huge pages where it offers them (Linux, 2 MB
// on x86-64): a program of millions of moves fills hundreds of megabytes, and faulting them in
// 4 kB at a time costs as much as reading the program on some machines. Only a hint; memory
// that is already in use is left as it is.
void AdviseHugePages(std::vector<Move>& moves) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::size_t kWorthIt = std::size_t{32} << 20;
    const std::size_t bytes = moves.capacity() * sizeof(Move);
    if (bytes < kWorthIt) return;
    const auto start = reinterpret_cast<std::uintptr_t>(moves.data());
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)moves;
#endif
}

class Runner {
  public:
    Runner(std::string_view program, const ToolTable& tools, const SubroutineFiles& files)
        : files_(files),
          machine_(tools, kMoveBudgetPerByte * program.size() + kMoveBudget),
          parameters_(store_, machine_),
          budget_(kMoveBudgetPerByte * program.size() + kMoveBudget) {
        // Most lines of a program move once: room for a move per line spares the copies of a
        // growing vector, which for a CAM program of millions of moves cost more than reading.
        path_.moves.reserve(
            std::min(MovingLines(program), program.size() / kBytesPerReservedMove + 1));
        AdviseHugePages(path_.moves);
        Source& main = sources_.emplace_back();
        main.lexer = std::make_unique<ProgramLexer>(program, parameters_);
        lexer_ = main.lexer.get();
    }

    Toolpath Run(ReadingWatch* watch);

  private:
    ProgramLexer& Lexer() { return *lexer_; }
    // The line of the program itself that a move or problem is shown on: in a subroutine's
    // file, the line that called into it.
    std::size_t ShownLine(std::size_t line) const { return current_ == 0 ? line : fileCallLine_; }
    void Report(std::size_t line, LineProblem problem) {
        // Once for each line, however often a loop comes by it.
        if (!reported_.insert({current_, line}).second) return;
        if (current_ != 0) {
            problem.message = Lower(EchoWord(sources_[current_].name)) + " 第 " +
                              std::to_string(line) + " 行：" + problem.message;
        }
        path_.problems.push_back({ShownLine(line), problem.kind, std::move(problem.message)});
    }
    void SkipTo(std::string label, std::initializer_list<ControlWord> words, bool after) {
        skipLabel_ = std::move(label);
        skipWords_ = 0;
        for (const ControlWord word : words) skipWords_ |= 1u << static_cast<unsigned>(word);
        skipAfter_ = after;
        skipping_ = true;
        Lexer().Skip(true);
    }
    void Go(std::size_t source, Place place) {
        Lexer().Skip(false);
        current_ = source;
        lexer_ = sources_[source].lexer.get();
        Lexer().Skip(false);
        Lexer().Resume(place);
    }

    std::optional<LineProblem> Control(const LexedLine& line, bool resumed);
    std::optional<LineProblem> Call(const ControlLine& control);
    std::optional<LineProblem> Leave(const ControlLine& control);
    std::optional<LineProblem> Subprogram(const LexedLine& line, int code, bool& ended);
    // Where the subroutine `label` starts, found in the sources or fetched as a file.
    std::optional<std::pair<std::size_t, Place>> FindSub(const std::string& label);
    // The line after the first control line of `label` and `word` (or, for none, an O number
    // alone) in a source, read from its start.
    std::optional<Place> Find(std::size_t source, const std::string& label,
                              std::optional<ControlWord> word);
    Frame* Innermost(const std::string& label);

    const SubroutineFiles& files_;
    Toolpath path_;
    Interpreter machine_;
    ParameterStore store_;
    ProgramParameters parameters_;
    std::deque<Source> sources_;  // which stay in place as more are added: lexers view them
    std::size_t current_ = 0;
    ProgramLexer* lexer_ = nullptr;  // of the current source
    std::size_t fileCallLine_ = 0;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, std::pair<std::size_t, Place>>> subs_;
    bool skipping_ = false;
    std::string skipLabel_;
    std::uint32_t skipWords_ = 0;
    bool skipAfter_ = false;
    bool brokenWhile_ = false;  // a break left a while loop; no do loop has ended since
    // Loops and calls run lines over and over: the lines run, and the moves made, may each
    // come to the moves' budget of canned cycles, which a program read once never reaches.
    std::size_t budget_;
    std::size_t callDepth_ = 0;
    std::set<std::pair<std::size_t, std::size_t>> reported_;  // source and line
};

Frame* Runner::Innermost(const std::string& label) {
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        if (frame->kind == Frame::Kind::Call || frame->kind == Frame::Kind::Subprogram) break;
        if (frame->label == label) return &*frame;
    }
    return nullptr;
}

std::optional<Place> Runner::Find(std::size_t source, const std::string& label,
                                  std::optional<ControlWord> word) {
    ProgramLexer lexer(sources_[source].lexer->Text(), parameters_);
    lexer.Skip(true);
    while (lexer.Next()) {
        const LexedLine& line = lexer.Line();
        const bool found =
            word ? line.control && line.control->word == *word && line.control->label == label
                 : !line.control && line.programNumber == label;
        if (found) return lexer.NextLinePlace();
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, Place>> Runner::FindSub(const std::string& label) {
    for (const auto& [name, where] : subs_) {
        if (name == label) return where;
    }
    // Defined further on in the program or the file that calls it.
    for (const std::size_t source : {current_, std::size_t{0}}) {
        if (const auto place = Find(source, label, W::Sub)) {
            subs_.push_back({label, {source, *place}});
            return subs_.back().second;
        }
    }
    if (!files_ || std::isdigit(static_cast<unsigned char>(label.front()))) return std::nullopt;
    const std::string name = Lower(label) + ".ngc";
    std::optional<std::string> text = files_(name);
    if (!text) return std::nullopt;
    Source& file = sources_.emplace_back();
    file.text = std::move(*text);
    file.name = name;
    file.lexer = std::make_unique<ProgramLexer>(file.text, parameters_);
    const auto place = Find(sources_.size() - 1, label, W::Sub);
    if (!place) return std::nullopt;
    subs_.push_back({label, {sources_.size() - 1, *place}});
    return subs_.back().second;
}

std::optional<LineProblem> Runner::Call(const ControlLine& control) {
    using K = ProblemKind;
    if (control.arguments.size() > 30) return LineProblem{K::BadExpression, "调用最多带 30 个值"};
    if (callDepth_ == kMaxCallDepth) {
        return LineProblem{K::Unsupported, "子程序调用太深，可能是无穷递归"};
    }
    const auto sub = FindSub(control.label);
    if (!sub) return LineProblem{K::UnknownWord, "找不到子程序 " + Label(control.label)};
    Frame frame{Frame::Kind::Call, control.label, current_, Lexer().NextLinePlace()};
    frame.callLine = current_ == 0 ? Lexer().Line().number : fileCallLine_;
    frames_.push_back(std::move(frame));
    ++callDepth_;
    store_.EnterCall();
    machine_.EnterCall();
    // Each call starts with #1 to #30 at zero but for the values it gives.
    std::vector<Assignment> arguments(30);
    for (int i = 0; i < 30; ++i) {
        arguments[static_cast<std::size_t>(i)].number = i + 1;
        if (static_cast<std::size_t>(i) < control.arguments.size()) {
            arguments[static_cast<std::size_t>(i)].value =
                control.arguments[static_cast<std::size_t>(i)];
        }
    }
    store_.Apply(arguments);
    if (sub->first != 0 && current_ == 0) fileCallLine_ = frames_.back().callLine;
    Go(sub->first, sub->second);
    return std::nullopt;
}

std::optional<LineProblem> Runner::Leave(const ControlLine& control) {
    auto call = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& frame) {
        return frame.kind == Frame::Kind::Call || frame.kind == Frame::Kind::Subprogram;
    });
    if (call == frames_.rend() || call->kind != Frame::Kind::Call) {
        return LineProblem{ProblemKind::UnknownWord, Label(control.label) + " 不在子程序里"};
    }
    parameters_.valueReturned = !control.arguments.empty();
    parameters_.value = control.arguments.empty() ? 0 : control.arguments.front();
    const Frame frame = *call;
    frames_.erase(std::prev(call.base()), frames_.end());
    --callDepth_;
    store_.LeaveCall();
    // The call returns even where the modes it kept cannot come back.
    std::optional<LineProblem> problem = machine_.LeaveCall();
    Go(frame.source, frame.place);
    return problem;
}

std::optional<LineProblem> Runner::Control(const LexedLine& line, bool resumed) {
    using K = ProblemKind;
    const ControlLine& control = *line.control;
    const auto needsOne = [&]() -> std::optional<LineProblem> {
        if (control.arguments.size() != 1) {
            return LineProblem{K::MissingEndPoint, Label(control.label) + " 要一个 [条件]"};
        }
        return std::nullopt;
    };
    const auto unmatched = [&] {
        return LineProblem{K::UnknownWord, Label(control.label) + " 前面没有对应的开头"};
    };
    switch (control.word) {
        case W::Sub:
            // A definition read where it stands: kept, and passed over. The controller refuses
            // one it already knows, also when a call found it further on.
            if (std::any_of(subs_.begin(), subs_.end(),
                            [&](const auto& sub) { return sub.first == control.label; })) {
                return LineProblem{K::RepeatedWord, Label(control.label) + " 定义了两次"};
            }
            subs_.push_back({control.label, {current_, Lexer().NextLinePlace()}});
            SkipTo(control.label, {W::EndSub}, true);
            Lexer().SkipEvaluating(control.label);
            return std::nullopt;
        case W::EndSub:
        case W::Return:
            return Leave(control);
        case W::Call:
            return Call(control);
        case W::If: {
            if (auto problem = needsOne()) return problem;
            const bool taken = control.arguments[0] != 0;
            frames_.emplace_back(Frame::Kind::If, control.label, current_, Place{});
            frames_.back().taken = taken;
            if (!taken) SkipTo(control.label, {W::ElseIf, W::Else, W::EndIf}, false);
            return std::nullopt;
        }
        case W::ElseIf:
        case W::Else: {
            Frame* frame = Innermost(control.label);
            if (frame == nullptr || frame->kind != Frame::Kind::If) return unmatched();
            if (!resumed || frame->taken) {
                SkipTo(control.label, {W::EndIf}, false);
                return std::nullopt;
            }
            if (control.word == W::ElseIf) {
                if (auto problem = needsOne()) return problem;
                frame->taken = control.arguments[0] != 0;
                if (!frame->taken) SkipTo(control.label, {W::ElseIf, W::Else, W::EndIf}, false);
            } else {
                frame->taken = true;
            }
            return std::nullopt;
        }
        case W::EndIf: {
            Frame* frame = Innermost(control.label);
            if (frame == nullptr || frame->kind != Frame::Kind::If) return unmatched();
            frames_.erase(frames_.begin() + (frame - frames_.data()), frames_.end());
            return std::nullopt;
        }
        case W::While: {
            if (auto problem = needsOne()) return problem;
            const bool holds = control.arguments[0] != 0;
            Frame* frame = Innermost(control.label);
            if (frame != nullptr && frame->kind == Frame::Kind::Do) {
                // The end of a do loop. The controller runs the first do loop after a break out
                // of a while loop only once, whatever its condition: named, and run as it does.
                if (std::exchange(brokenWhile_, false) && holds) {
                    frames_.erase(frames_.begin() + (frame - frames_.data()), frames_.end());
                    return LineProblem{
                        K::ModeConflict,
                        Label(control.label) +
                            " 的 do 循环在控制器上只执行一次：前面有 while 循环用了 break"};
                }
                if (holds) {
                    Lexer().Resume(frame->place);
                } else {
                    frames_.erase(frames_.begin() + (frame - frames_.data()), frames_.end());
                }
                return std::nullopt;
            }
            if (holds) {
                frames_.emplace_back(Frame::Kind::While, control.label, current_,
                                     Lexer().LinePlace());
            } else {
                SkipTo(control.label, {W::EndWhile}, true);
            }
            return std::nullopt;
        }
        case W::EndWhile: {
            Frame* frame = Innermost(control.label);
            if (frame == nullptr || frame->kind != Frame::Kind::While) return unmatched();
            const Place start = frame->place;
            frames_.erase(frames_.begin() + (frame - frames_.data()), frames_.end());
            Lexer().Resume(start);
            return std::nullopt;
        }
        case W::Do:
            frames_.emplace_back(Frame::Kind::Do, control.label, current_, Lexer().NextLinePlace());
            return std::nullopt;
        case W::Repeat: {
            if (auto problem = needsOne()) return problem;
            if (control.arguments[0] > 0) {
                Frame frame{Frame::Kind::Repeat, control.label, current_, Lexer().NextLinePlace()};
                frame.count = control.arguments[0];
                frames_.push_back(std::move(frame));
            } else {
                SkipTo(control.label, {W::EndRepeat}, true);
            }
            return std::nullopt;
        }
        case W::EndRepeat: {
            Frame* frame = Innermost(control.label);
            if (frame == nullptr || frame->kind != Frame::Kind::Repeat) return unmatched();
            frames_.erase(frames_.begin() + (frame - frames_.data()) + 1, frames_.end());
            frame->count -= 1;
            if (frame->count > 0) {
                Lexer().Resume(frame->place);
            } else {
                frames_.pop_back();
            }
            return std::nullopt;
        }
        case W::Break:
        case W::Continue: {
            Frame* frame = Innermost(control.label);
            if (frame == nullptr || frame->kind == Frame::Kind::If) return unmatched();
            // The controller ends or goes on with while and do loops only.
            if (frame->kind == Frame::Kind::Repeat) {
                return LineProblem{
                    K::UnknownWord,
                    Label(control.label) + " 的 break/continue 只能用于 while 和 do 循环"};
            }
            const Frame loop = *frame;
            const bool again = control.word == W::Continue;
            frames_.erase(frames_.begin() + (frame - frames_.data()) + (again ? 1 : 0),
                          frames_.end());
            switch (loop.kind) {
                case Frame::Kind::While:
                    brokenWhile_ = brokenWhile_ || !again;
                    if (again) {
                        frames_.pop_back();
                        Lexer().Resume(loop.place);
                    } else {
                        SkipTo(control.label, {W::EndWhile}, true);
                    }
                    break;
                default:  // a do loop ends at its while
                    SkipTo(control.label, {W::While}, !again);
                    break;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<LineProblem> Runner::Subprogram(const LexedLine& line, int code, bool& ended) {
    using K = ProblemKind;
    // The controller takes M98 and M99 only on a line of their own, with P and L.
    for (const Word& word : line.words) {
        if (word.letter != 'M' && word.letter != 'P' && word.letter != 'L') {
            return LineProblem{K::UnknownWord, "M98/M99 要单独一行，只带 P 和 L"};
        }
        if (word.letter == 'M' && word.value != code) {
            return LineProblem{K::UnknownWord, "M98/M99 要单独一行，只带 P 和 L"};
        }
    }
    if (code == 99) {
        auto call = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& frame) {
            return frame.kind == Frame::Kind::Call || frame.kind == Frame::Kind::Subprogram;
        });
        if (call == frames_.rend()) {
            // In the program itself M99 ends it.
            ended = true;
            return std::nullopt;
        }
        if (call->kind != Frame::Kind::Subprogram) {
            return LineProblem{K::UnknownWord, "M99 只能结束 M98 调用的子程序"};
        }
        frames_.erase(call.base(), frames_.end());
        Frame& frame = frames_.back();
        frame.count -= 1;
        if (frame.count > 0) {
            Lexer().Resume(frame.start);
            return std::nullopt;
        }
        const Frame done = frame;
        frames_.pop_back();
        --callDepth_;
        std::optional<LineProblem> problem = machine_.LeaveCall();
        Go(done.source, done.place);
        return problem;
    }
    double p = -1;
    double l = 1;
    for (const Word& word : line.words) {
        if (word.letter == 'P') p = word.value;
        if (word.letter == 'L') l = word.value;
    }
    if (p < 0 || p != static_cast<double>(static_cast<long>(p)) || p > 1e9) {
        return LineProblem{K::MissingEndPoint, "M98 要用 P 给出子程序号"};
    }
    if (l < 1 || l != static_cast<double>(static_cast<long>(l))) {
        return LineProblem{K::BadNumber, "M98 的 L 要是正整数"};
    }
    if (callDepth_ == kMaxCallDepth) {
        return LineProblem{K::Unsupported, "子程序调用太深，可能是无穷递归"};
    }
    const std::string label = std::to_string(static_cast<long>(p));
    const auto start = Find(current_, label, std::nullopt);
    if (!start) return LineProblem{K::UnknownWord, "找不到子程序 O" + label};
    Frame frame{Frame::Kind::Subprogram, label, current_, Lexer().NextLinePlace()};
    frame.count = l;
    frame.start = *start;
    frame.callLine = current_ == 0 ? line.number : fileCallLine_;
    frames_.push_back(std::move(frame));
    ++callDepth_;
    machine_.EnterCall();
    Lexer().Resume(*start);
    return std::nullopt;
}

Toolpath Runner::Run(ReadingWatch* watch) {
    bool opened = false;       // the first line was "%"
    bool ended = false;        // by M2, M30 or the "%" that closes the opening one
    std::size_t lastLine = 0;  // the last line with anything but blanks, up to the end
    std::size_t linesRun = 0;
    bool resumed = false;  // the line was reached by skipping to it
    for (;;) {
        parameters_.line = Lexer().Line().number + 1;
        if (!Lexer().Next()) {
            if (current_ == 0) break;
            // A subroutine's file that ends without its endsub.
            Report(Lexer().Line().number, {ProblemKind::NoProgramEnd, "子程序文件没有 endsub"});
            break;
        }
        if (ended) break;  // the controller reads no further
        const LexedLine& line = Lexer().Line();
        ++linesRun;
        if (watch != nullptr && linesRun % ReadingWatch::kWatchedLines == 0) {
            // How far into the program itself, where loops and calls run its lines again.
            watch->linesRead.store(ShownLine(line.number), std::memory_order_relaxed);
            if (watch->stop.stop_requested()) return std::move(path_);
        }
        if (linesRun > budget_ || path_.moves.size() > budget_) {
            // Shown on the loop that goes round, where there is one here.
            std::size_t at = line.number;
            for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
                if (frame->kind == Frame::Kind::Call || frame->kind == Frame::Kind::Subprogram) {
                    break;
                }
                if (frame->kind != Frame::Kind::If && frame->source == current_) {
                    at = frame->place.number - (frame->kind == Frame::Kind::While ? 0 : 1);
                    break;
                }
            }
            Report(at, {ProblemKind::Unsupported, "循环执行的行太多，可能是死循环"});
            ended = true;
            break;
        }
        if (line.blank) continue;
        if (skipping_) {
            // A definition's return or endsub whose value the controller cannot take.
            if (line.problem) Report(line.number, *line.problem);
            if (!line.control || line.control->label != skipLabel_ ||
                (skipWords_ >> static_cast<unsigned>(line.control->word) & 1) == 0) {
                continue;
            }
            skipping_ = false;
            Lexer().Skip(false);
            // The end of a definition passed over gives its value as a return does.
            if (line.control->word == W::EndSub) {
                const std::vector<double>& value = line.control->arguments;
                parameters_.valueReturned = !value.empty();
                parameters_.value = value.empty() ? 0 : value.front();
            }
            if (skipAfter_) continue;
            // Read again, its values too.
            Lexer().Resume(Lexer().LinePlace());
            resumed = true;
            continue;
        }
        const bool arrived = resumed;
        resumed = false;
        if (line.percent && current_ == 0) {
            if (lastLine == 0) {
                opened = true;
            } else if (opened) {
                ended = true;
            } else {
                Report(line.number, {ProblemKind::MisplacedPercent,
                                     "% 只能在程序的第一行，以及与之配对的最后一行"});
            }
            lastLine = line.number;
            continue;
        }
        if (current_ == 0) lastLine = line.number;
        if (line.percent) continue;
        std::optional<LineProblem> problem = line.problem;
        if (!problem && line.control) {
            problem = Control(line, arrived);
        } else if (!problem && line.words.empty()) {
            // A comment or an O number alone, or settings of parameters alone.
            store_.Apply(line.assignments);
            continue;
        } else if (!problem) {
            if (const int code = SubprogramCode(line)) {
                problem = Subprogram(line, code, ended);
                if (!problem) continue;
            } else {
                Block block;
                problem = ReadBlock(line.words, block);
                const std::size_t before = path_.moves.size();
                if (!problem) {
                    problem = machine_.Execute(block, ShownLine(line.number), path_.moves);
                }
                if (!problem && path_.moves.size() > before) {
                    const MoveModes modes = machine_.Modes();
                    if (path_.modeChanges.empty() || !(path_.modeChanges.back().modes == modes)) {
                        path_.modeChanges.push_back({before, modes});
                    }
                }
                if (!problem) {
                    store_.Apply(line.assignments);
                    if (const auto probed = machine_.TakeProbeResult()) {
                        std::array<Assignment, 10> results;
                        for (std::size_t i = 0; i < results.size(); ++i) {
                            results[i].number = kFirstProbeParameter + static_cast<int>(i);
                            results[i].value = (*probed)[i];
                        }
                        store_.Apply(results);
                    }
                    if (machine_.Ended()) ended = true;
                }
            }
        }
        if (problem) Report(line.number, std::move(*problem));
    }
    // Only a text of blanks is no program at all.
    if (!ended && lastLine != 0) {
        path_.problems.push_back(
            {lastLine, ProblemKind::NoProgramEnd, "程序没有结束代码 M30、M2 或 %"});
    }
    // Lines that did not move (comments, a loop that never ran) left room unused.
    if (path_.moves.capacity() / 2 > path_.moves.size()) path_.moves.shrink_to_fit();
    // Each line once, in the order of the program.
    std::vector<std::size_t>& lines = path_.compensationWithoutDiameter;
    lines = machine_.CompensationWithoutDiameter();
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return std::move(path_);
}

}  // namespace

Toolpath RunProgram(std::string_view program, const ToolTable& tools, const SubroutineFiles& files,
                    ReadingWatch* watch) {
    return Runner(program, tools, files).Run(watch);
}

}  // namespace gcode
