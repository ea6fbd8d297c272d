#include "gcode/toolpath.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace gcode {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// LinuxCNC's arc tolerances, in mm. An R arc may fall short of its end point by the radius
// tolerance; an I J arc may end off its start radius by the spiral tolerance, or by up to 100
// times that while the difference stays within 0.1 % of the radius. In inches the spiral
// tolerance is 0.002·√2 in, not the mm figure converted.
struct ArcTolerance {
    double radius;
    double spiral;
};
constexpr double kSpiralRelativeTolerance = 0.001;
constexpr ArcTolerance kMillimetreArcTolerance{0.00005 * kMillimetresPerInch,
                                               0.02 * std::numbers::sqrt2};
constexpr ArcTolerance kInchArcTolerance{0.00005 * kMillimetresPerInch,
                                         0.002 * std::numbers::sqrt2* kMillimetresPerInch};

// Words are echoed in messages up to this many characters, so a message stays short however
// long the word.
constexpr std::size_t kMaxEchoedWord = 24;

enum class Motion { None, Rapid, Feed, Clockwise, CounterClockwise };

// Codes that may not stand together in one line.
enum class ModalGroup { Motion, Plane, Units, CoordinateSystem, Distance, FeedMode, Spindle, Stop };

struct Code {
    int number;
    ModalGroup group;
};

constexpr std::array kGCodes{
    Code{0, ModalGroup::Motion},
    Code{1, ModalGroup::Motion},
    Code{2, ModalGroup::Motion},
    Code{3, ModalGroup::Motion},
    Code{17, ModalGroup::Plane},
    Code{20, ModalGroup::Units},
    Code{21, ModalGroup::Units},
    Code{54, ModalGroup::CoordinateSystem},
    Code{55, ModalGroup::CoordinateSystem},
    Code{56, ModalGroup::CoordinateSystem},
    Code{57, ModalGroup::CoordinateSystem},
    Code{58, ModalGroup::CoordinateSystem},
    Code{59, ModalGroup::CoordinateSystem},
    Code{90, ModalGroup::Distance},
    Code{91, ModalGroup::Distance},
    Code{94, ModalGroup::FeedMode},
};

constexpr std::array kMCodes{
    Code{2, ModalGroup::Stop},
    Code{3, ModalGroup::Spindle},
    Code{5, ModalGroup::Spindle},
    Code{30, ModalGroup::Stop},
};

template <std::size_t N>
std::optional<ModalGroup> GroupOf(const std::array<Code, N>& codes, double value) {
    for (const Code& code : codes) {
        if (value == code.number) return code.group;
    }
    return std::nullopt;
}

// The modal state that carries from line to line.
struct Modal {
    Motion motion = Motion::None;
    double millimetresPerUnit = 1;
    bool incremental = false;
    double feedRate = 0;  // mm/min
};

// The letters that carry a value, and where a block keeps it.
constexpr std::string_view kValueLetters = "XYZIJRFS";

// One line's words, numbers as written (in the line's units).
struct Block {
    std::array<double, kValueLetters.size()> value{};
    std::uint32_t present = 0;  // a bit per value letter
    std::optional<Motion> motion;
    std::optional<bool> inches;
    std::optional<bool> incremental;
    bool endsProgram = false;

    bool Has(char letter) const { return (present >> kValueLetters.find(letter) & 1) != 0; }
    double operator[](char letter) const { return value[kValueLetters.find(letter)]; }
    double Or0(char letter) const { return Has(letter) ? (*this)[letter] : 0.0; }
};

struct LineProblem {
    ProblemKind kind;
    std::string message;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string Echo(std::string_view word) {
    if (word.size() <= kMaxEchoedWord) return std::string(word);
    return std::string(word.substr(0, kMaxEchoedWord)) + "…";
}

// The line without blanks and comments, letters in upper case, as a controller reads it: blanks
// may stand anywhere, even inside a number. Sets `unclosed` for a "(" without ")".
void Compact(std::string_view line, std::string& out, bool& unclosed) {
    out.clear();
    unclosed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') continue;
        if (c == ';') return;
        if (c == '(') {
            const std::size_t close = line.find(')', i + 1);
            if (close == std::string_view::npos) {
                unclosed = true;
                return;
            }
            i = close;
            continue;
        }
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
}

// Digits with at most one point, as a double rounded to nearest. Short numbers, which is what
// programs hold, take the exact fast path: an integer below 2^53 divided by a power of ten
// that a double holds exactly rounds correctly in one division.
bool ReadDecimal(std::string_view digits, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int fraction = -1;  // digits after the point; -1 before it
    int significant = 0;
    for (const char c : digits) {
        if (c == '.') {
            fraction = 0;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        significant += mantissa != 0 ? 1 : 0;
        fraction += fraction >= 0 ? 1 : 0;
        if (significant > 15) break;
    }
    if (significant <= 15 && fraction <= 22) {
        value = static_cast<double>(mantissa) / kPowersOfTen[fraction < 0 ? 0 : fraction];
        return true;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size();
}

LineProblem Unknown(std::string_view what) {
    return {ProblemKind::UnknownWord, "不认识的字 " + Echo(what)};
}

// Reads the compacted words of one line into `block`, or says what is wrong with the first word
// that cannot be read.
std::optional<LineProblem> ParseWords(std::string_view words, Block& block) {
    std::size_t pos = 0;
    if (!words.empty() && words[0] == '/') ++pos;  // block delete, which is off
    std::uint32_t groups = 0;
    bool programNumber = false;
    for (int index = 0; pos < words.size(); ++index) {
        const std::size_t start = pos;
        const char letter = words[pos++];
        if (!IsLetter(letter)) {
            const auto byte = static_cast<unsigned char>(letter);
            if (byte < 0x21 || byte > 0x7E)
                return LineProblem{ProblemKind::UnknownWord, "不认识的字符"};
            return Unknown(words.substr(start, 1));
        }
        const std::size_t numberStart = pos;
        if (pos < words.size() && (words[pos] == '+' || words[pos] == '-')) ++pos;
        const std::size_t digitsStart = pos;
        int digits = 0;
        int points = 0;
        for (; pos < words.size() && (IsDigit(words[pos]) || words[pos] == '.'); ++pos) {
            (words[pos] == '.' ? points : digits) += 1;
        }
        const std::string_view word = words.substr(start, pos - start);
        if (digits == 0 || points > 1) {
            return LineProblem{ProblemKind::BadNumber,
                               digits == 0 && pos == numberStart
                                   ? std::string(1, letter) + " 后面没有数字"
                                   : "读不出的数字 " + Echo(word)};
        }
        double value = 0;
        if (!ReadDecimal(words.substr(digitsStart, pos - digitsStart), value)) {
            return LineProblem{ProblemKind::BadNumber, "读不出的数字 " + Echo(word)};
        }
        if (words[numberStart] == '-') value = -value;

        if (programNumber) return Unknown(word);
        std::optional<ModalGroup> group;
        switch (letter) {
            case 'N':
                if (index != 0) return LineProblem{ProblemKind::UnknownWord, "行号只能在行首"};
                continue;
            case 'O':
                if (index != 0) return Unknown(word);
                programNumber = true;
                continue;
            case 'G':
                group = GroupOf(kGCodes, value);
                break;
            case 'M':
                group = GroupOf(kMCodes, value);
                break;
            case 'F':
            case 'S':
                if (value < 0) {
                    return LineProblem{ProblemKind::BadNumber, Echo(word) + " 不能是负数"};
                }
                [[fallthrough]];
            case 'X':
            case 'Y':
            case 'Z':
            case 'I':
            case 'J':
            case 'R':
                if (block.Has(letter)) {
                    return LineProblem{ProblemKind::RepeatedWord,
                                       std::string("一行里有两个 ") + letter};
                }
                block.value[kValueLetters.find(letter)] = value;
                block.present |= 1u << kValueLetters.find(letter);
                continue;
            default:
                return Unknown(word);
        }
        if (!group) return Unknown(word);
        const std::uint32_t bit = 1u << static_cast<int>(*group);
        if ((groups & bit) != 0) {
            return LineProblem{ProblemKind::RepeatedWord,
                               "同一类的代码一行里出现两次：" + Echo(word)};
        }
        groups |= bit;
        if (letter == 'M') {
            block.endsProgram = block.endsProgram || *group == ModalGroup::Stop;
            continue;
        }
        switch (static_cast<int>(value)) {
            case 0:
                block.motion = Motion::Rapid;
                break;
            case 1:
                block.motion = Motion::Feed;
                break;
            case 2:
                block.motion = Motion::Clockwise;
                break;
            case 3:
                block.motion = Motion::CounterClockwise;
                break;
            case 20:
                block.inches = true;
                break;
            case 21:
                block.inches = false;
                break;
            case 90:
                block.incremental = false;
                break;
            case 91:
                block.incremental = true;
                break;
            default:
                break;  // G17, G54 to G59 and G94 change nothing this reader keeps
        }
    }
    return std::nullopt;
}

bool IsArc(Motion motion) {
    return motion == Motion::Clockwise || motion == Motion::CounterClockwise;
}

// Where an R arc from `from` to `to` has its centre: on the perpendicular bisector of the chord,
// on the side that makes a positive R turn less than half a circle. Fails when the radius
// cannot reach.
std::optional<LineProblem> RadiusArcCentre(const Point& from, const Point& to, double r,
                                           bool clockwise, const ArcTolerance& tolerance,
                                           Point& centre) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (dx == 0 && dy == 0) {
        return LineProblem{ProblemKind::ArcUnreachable, "圆弧的起点和终点重合，R 定不了圆心"};
    }
    const double chord = std::sqrt(dx * dx + dy * dy);
    const double half = chord / 2;
    const double radius = std::fabs(r);
    if (half - radius > tolerance.radius) {
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number, radius).ptr;
        return LineProblem{ProblemKind::ArcUnreachable,
                           "圆弧半径 " + std::string(number, end) + " 到不了终点"};
    }
    const double offset = half < radius ? std::sqrt(radius * radius - half * half) : 0.0;
    // The unit normal to the chord on the right of the travel, where a clockwise arc of positive
    // R has its centre.
    const double side = clockwise == (r > 0) ? 1.0 : -1.0;
    centre.x = (from.x + to.x) / 2 + side * offset * dy / chord;
    centre.y = (from.y + to.y) / 2 - side * offset * dx / chord;
    centre.z = from.z;
    return std::nullopt;
}

std::optional<LineProblem> OffsetArcCentre(const Point& from, const Point& to, double i, double j,
                                           const ArcTolerance& tolerance, Point& centre) {
    centre = {from.x + i, from.y + j, from.z};
    const double startRadius = std::hypot(centre.x - from.x, centre.y - from.y);
    const double endRadius = std::hypot(centre.x - to.x, centre.y - to.y);
    if (startRadius < tolerance.radius || endRadius < tolerance.radius) {
        return LineProblem{ProblemKind::ArcUnreachable, "圆弧半径为零"};
    }
    const double difference = std::fabs(startRadius - endRadius);
    const double relative = difference / std::max(startRadius, endRadius);
    if (difference > 100 * tolerance.spiral ||
        (relative > kSpiralRelativeTolerance && difference > tolerance.spiral)) {
        return LineProblem{ProblemKind::ArcUnreachable, "圆心到起点和到终点的距离不相等"};
    }
    return std::nullopt;
}

std::string MotionName(Motion motion) {
    switch (motion) {
        case Motion::Rapid:
            return "G00";
        case Motion::Feed:
            return "G01";
        case Motion::Clockwise:
            return "G02";
        case Motion::CounterClockwise:
            return "G03";
        case Motion::None:
            break;
    }
    return "";
}

// Applies one parsed line to the modal state and the current point, adding its move; leaves
// both untouched and says why when the line cannot run.
std::optional<LineProblem> Execute(const Block& block, std::size_t line, Modal& modal, Point& at,
                                   std::vector<Move>& moves) {
    Modal next = modal;
    if (block.inches) next.millimetresPerUnit = *block.inches ? kMillimetresPerInch : 1.0;
    if (block.incremental) next.incremental = *block.incremental;
    if (block.motion) next.motion = *block.motion;
    const double unit = next.millimetresPerUnit;
    if (block.Has('F')) next.feedRate = block['F'] * unit;

    const bool hasAxes = block.Has('X') || block.Has('Y') || block.Has('Z');
    const bool hasRadius = block.Has('R');
    const bool hasOffsets = block.Has('I') || block.Has('J');
    if ((hasRadius || hasOffsets) && !IsArc(next.motion)) {
        return LineProblem{ProblemKind::UnknownWord,
                           std::string(hasRadius ? "R" : "I J") + " 只能用于圆弧 G02/G03"};
    }
    if (!hasAxes && (block.motion || hasRadius || hasOffsets)) {
        return LineProblem{ProblemKind::MissingEndPoint,
                           MotionName(next.motion) + " 没有终点坐标 X/Y/Z"};
    }
    if (hasAxes) {
        if (next.motion == Motion::None) {
            return LineProblem{ProblemKind::NoMotionMode, "坐标前面没有 G00/G01/G02/G03"};
        }
        Move move;
        move.start = at;
        move.end = at;
        move.line = line;
        const auto axis = [&](char letter, double& coordinate, double from) {
            if (!block.Has(letter)) return;
            const double value = block[letter] * unit;
            coordinate = next.incremental ? from + value : value;
        };
        axis('X', move.end.x, at.x);
        axis('Y', move.end.y, at.y);
        axis('Z', move.end.z, at.z);
        if (next.motion == Motion::Rapid) {
            move.kind = MoveKind::Rapid;
        } else {
            if (next.feedRate <= 0) {
                return LineProblem{ProblemKind::FeedRateNotPositive, "还没有进给速度 F"};
            }
            move.feedRate = next.feedRate;
            move.kind = MoveKind::Feed;
        }
        if (IsArc(next.motion)) {
            const bool clockwise = next.motion == Motion::Clockwise;
            move.kind = clockwise ? MoveKind::ArcClockwise : MoveKind::ArcCounterClockwise;
            if (hasRadius == hasOffsets) {
                return LineProblem{ProblemKind::ArcWithoutRadius,
                                   hasRadius ? "圆弧不能同时给 R 和 I J" : "圆弧缺少 R 或 I J"};
            }
            const ArcTolerance& tolerance =
                unit == 1.0 ? kMillimetreArcTolerance : kInchArcTolerance;
            const auto problem =
                hasRadius ? RadiusArcCentre(at, move.end, block['R'] * unit, clockwise, tolerance,
                                            move.centre)
                          : OffsetArcCentre(at, move.end, block.Or0('I') * unit,
                                            block.Or0('J') * unit, tolerance, move.centre);
            if (problem) return problem;
            move.radius = std::hypot(at.x - move.centre.x, at.y - move.centre.y);
        }
        moves.push_back(move);
        at = move.end;
    }
    modal = next;
    return std::nullopt;
}

}  // namespace

Toolpath ReadToolpath(std::string_view program) {
    Toolpath path;
    // Program lines run 10 to 20 bytes and most of them move; room for that many spares the
    // copies of a growing vector without counting the lines first.
    path.moves.reserve(program.size() / 10);
    Modal modal;
    Point at;
    std::string words;
    bool opened = false;  // a "%" line before any word
    bool ended = false;
    std::size_t lastWordLine = 0;
    std::size_t line = 0;
    for (std::size_t start = 0; start <= program.size(); ++line) {
        std::size_t stop = program.find('\n', start);
        if (stop == std::string_view::npos) stop = program.size();
        const std::string_view text = program.substr(start, stop - start);
        start = stop + 1;
        const std::size_t number = line + 1;

        bool unclosed = false;
        Compact(text, words, unclosed);
        if (words == "%") {
            if (opened || lastWordLine != 0) ended = true;
            opened = true;
            continue;
        }
        if (words.empty() && !unclosed) continue;
        if (ended) {
            path.problems.push_back({number, ProblemKind::AfterProgramEnd, "程序结束以后还有内容"});
            return path;
        }
        lastWordLine = number;
        if (unclosed) {
            path.problems.push_back({number, ProblemKind::UnclosedComment, "括号注释没有闭合"});
            continue;
        }
        Block block;
        auto problem = ParseWords(words, block);
        if (!problem) problem = Execute(block, number, modal, at, path.moves);
        if (problem) {
            path.problems.push_back({number, problem->kind, std::move(problem->message)});
        } else if (block.endsProgram) {
            ended = true;
        }
    }
    if (!ended && lastWordLine != 0) {
        path.problems.push_back(
            {lastWordLine, ProblemKind::NoProgramEnd, "程序没有结束代码 M30、M2 或 %"});
    }
    return path;
}

double SweepAngle(const Move& move) {
    if (move.kind != MoveKind::ArcClockwise && move.kind != MoveKind::ArcCounterClockwise) {
        return 0;
    }
    const double from = std::atan2(move.start.y - move.centre.y, move.start.x - move.centre.x);
    const double to = std::atan2(move.end.y - move.centre.y, move.end.x - move.centre.x);
    double turn = move.kind == MoveKind::ArcClockwise ? from - to : to - from;
    if (turn <= 0) turn += 2 * std::numbers::pi;
    return turn;
}

double MoveLength(const Move& move) {
    const double dz = move.end.z - move.start.z;
    if (move.kind == MoveKind::Rapid || move.kind == MoveKind::Feed) {
        const double dx = move.end.x - move.start.x;
        const double dy = move.end.y - move.start.y;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return std::hypot(move.radius * SweepAngle(move), dz);
}

}  // namespace gcode
