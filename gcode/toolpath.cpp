#include "gcode/toolpath.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "gcode/arc_geometry.h"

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

// The most moves ReadToolpath makes room for before it reads, about 13 MB: more than the longest
// program the generator writes holds (about 90,000).
constexpr std::size_t kReservedMoves = 1 << 17;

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

// The group of every code number below 100 in `codes`, by number: one look-up per code word.
constexpr std::size_t kCodeNumbers = 100;
template <std::size_t N>
constexpr std::array<std::optional<ModalGroup>, kCodeNumbers> IndexByNumber(
    const std::array<Code, N>& codes) {
    std::array<std::optional<ModalGroup>, kCodeNumbers> groups{};
    for (const Code& code : codes) groups[static_cast<std::size_t>(code.number)] = code.group;
    return groups;
}
constexpr auto kGCodeGroups = IndexByNumber(kGCodes);
constexpr auto kMCodeGroups = IndexByNumber(kMCodes);

std::optional<ModalGroup> GroupOf(const std::array<std::optional<ModalGroup>, kCodeNumbers>& groups,
                                  double value) {
    if (!(value >= 0 && value < static_cast<double>(kCodeNumbers))) return std::nullopt;
    const auto number = static_cast<std::size_t>(value);
    if (value != static_cast<double>(number)) return std::nullopt;
    return groups[number];
}

// The modal state that carries from line to line.
struct Modal {
    Motion motion = Motion::None;
    double millimetresPerUnit = 1;
    bool incremental = false;
    double feedRate = 0;  // mm/min
};

// The letters that carry a value, and where a block keeps each.
enum Slot : unsigned { kX, kY, kZ, kI, kJ, kR, kF, kS, kSlotCount };

// One line's words, numbers as written (in the line's units).
struct Block {
    // Set where `present` has the slot's bit, and read only there; left uninitialised, since
    // clearing it for every line is a measurable part of reading one.
    std::array<double, kSlotCount> value;
    std::uint32_t present = 0;  // a bit per slot
    std::optional<Motion> motion;
    std::optional<bool> inches;
    std::optional<bool> incremental;
    bool dropsFeedRate = false;  // a feed mode word: the controller forgets the rate
    bool endsProgram = false;

    bool Has(Slot slot) const { return (present >> slot & 1) != 0; }
    double Or0(Slot slot) const { return Has(slot) ? value[slot] : 0.0; }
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

// Walks a program line by line over its significant characters, as a controller reads them:
// blanks (space, tab, CR) may stand anywhere, even inside a number, and comments in parentheses
// or after ";" count as blanks. Letters come in upper case. Each character is looked at a few
// times at most (a line with a problem is still walked to its end, to learn whether a comment
// stays open), so reading is linear in the text.
class ProgramCursor {
  public:
    explicit ProgramCursor(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // Moves to the first significant character of the next line, passing over what is left of
    // this one; false after the last line.
    bool NextLine() {
        if (started_) {
            SkipLine();
            if (at_ == end_) return false;
            ++at_;  // the "\n"
        }
        started_ = true;
        unclosed_ = false;
        commented_ = false;
        Settle();
        return true;
    }

    bool AtLineEnd() const { return significant_ == kLineEnd; }
    // The significant character at the cursor; only before the line's end.
    char Peek() const { return significant_; }
    // Where that character stands in the text.
    const char* Here() const { return at_; }
    void Next() {
        ++at_;
        Settle();
    }
    void SkipLine() {
        while (!AtLineEnd()) Next();
    }
    // Whether a "(" on this line has no ")", once the cursor is at the line's end.
    bool Unclosed() const { return unclosed_; }
    // Whether this line has held a comment up to the cursor.
    bool Commented() const { return commented_; }

  private:
    // Stands for the end of the line where a character is expected: a "\n" is never a
    // significant character.
    static constexpr char kLineEnd = '\n';

    // Each byte as a significant character, letters in upper case; 0 for those that need a
    // closer look: blanks, comments, the line's end, and the byte 0 itself.
    static constexpr std::array<char, 256> kSignificant = [] {
        std::array<char, 256> significant{};
        for (int byte = 1; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            significant[static_cast<std::size_t>(byte)] =
                c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        for (const char c : {' ', '\t', '\r', ';', '(', '\n'}) {
            significant[static_cast<unsigned char>(c)] = 0;
        }
        return significant;
    }();

    // Moves to the first significant character from here on this line, or to its end.
    void Settle() {
        if (at_ != end_) {
            significant_ = kSignificant[static_cast<unsigned char>(*at_)];
            if (significant_ != 0) return;
        }
        SettleSlowly();
    }

    void SettleSlowly() {
        for (; at_ != end_; ++at_) {
            switch (*at_) {
                case ' ':
                case '\t':
                case '\r':
                    continue;
                case ';':
                    commented_ = true;
                    while (at_ != end_ && *at_ != '\n') ++at_;
                    significant_ = kLineEnd;
                    return;
                case '(':
                    commented_ = true;
                    while (at_ != end_ && *at_ != ')' && *at_ != '\n') ++at_;
                    if (at_ == end_ || *at_ == '\n') {
                        unclosed_ = true;
                        significant_ = kLineEnd;
                        return;
                    }
                    continue;
                case '\n':
                    significant_ = kLineEnd;
                    return;
                default:
                    significant_ = kSignificant[static_cast<unsigned char>(*at_)];
                    return;
            }
        }
        significant_ = kLineEnd;
    }

    const char* at_;
    const char* end_;
    char significant_ = kLineEnd;  // the character at `at_`, or kLineEnd
    bool started_ = false;
    bool unclosed_ = false;
    bool commented_ = false;
};

// The significant characters from `from` to `to` on one line, as the words of a message.
std::string Compacted(const char* from, const char* to) {
    std::string text;
    ProgramCursor cursor(std::string_view(from, static_cast<std::size_t>(to - from)));
    cursor.NextLine();
    for (; !cursor.AtLineEnd(); cursor.Next()) text.push_back(cursor.Peek());
    return text;
}

std::string Echo(std::string_view word) {
    if (word.size() <= kMaxEchoedWord) return std::string(word);
    return std::string(word.substr(0, kMaxEchoedWord)) + "…";
}

// The digits of a number, with at most one point, taken as they come. Short numbers, which is
// what programs hold, have an exact fast path: an integer below 2^53 divided by a power of ten
// that a double holds exactly rounds correctly in one division, when the caller's mode rounds
// to nearest.
struct DecimalDigits {
    std::uint64_t mantissa = 0;
    int fraction = -1;    // digits after the point; -1 before it
    int significant = 0;  // from the first nonzero digit; counting stops past 15
    int digits = 0;
    int points = 0;

    void Add(char c) {
        if (c == '.') {
            ++points;
            if (significant <= 15) fraction = 0;
            return;
        }
        ++digits;
        if (significant > 15) return;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        significant += mantissa != 0 ? 1 : 0;
        fraction += fraction >= 0 ? 1 : 0;
    }

    // The value rounded to nearest, when the fast path is exact for it.
    bool ExactValue(double& value) const {
        static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (significant > 15 || fraction > 22) return false;
        if (fraction > 0 && std::fegetround() != FE_TONEAREST) return false;
        value = static_cast<double>(mantissa);
        // Whole numbers, most words of a program, need no division (by 1, which changes
        // nothing).
        if (fraction > 0) value /= kPowersOfTen[fraction];
        return true;
    }
};

// Digits with at most one point, as a double rounded to nearest in every rounding mode.
bool ReadLongDecimal(const std::string& digits, double& value) {
    const auto [end, error] =
        fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && std::isfinite(value);
}

LineProblem Unknown(std::string_view what) {
    return {ProblemKind::UnknownWord, "不认识的字 " + Echo(what)};
}

// Reads the words of the line at `cursor` into `block`, or says what is wrong with the first
// word that cannot be read.
std::optional<LineProblem> ParseWords(ProgramCursor& cursor, Block& block) {
    if (!cursor.AtLineEnd() && cursor.Peek() == '/') cursor.Next();  // block delete, which is off
    std::uint32_t groups = 0;
    bool programNumber = false;
    for (int index = 0; !cursor.AtLineEnd(); ++index) {
        const char* const start = cursor.Here();
        const char letter = cursor.Peek();
        if (!IsLetter(letter)) {
            const auto byte = static_cast<unsigned char>(letter);
            if (byte < 0x21 || byte > 0x7E)
                return LineProblem{ProblemKind::UnknownWord, "不认识的字符"};
            return Unknown(std::string_view(&letter, 1));
        }
        cursor.Next();
        const char* end = start + 1;  // of the word in the text
        bool negative = false;
        if (!cursor.AtLineEnd() && (cursor.Peek() == '+' || cursor.Peek() == '-')) {
            negative = cursor.Peek() == '-';
            end = cursor.Here() + 1;
            cursor.Next();
        }
        const char* const digitsStart = cursor.Here();
        DecimalDigits number;
        for (; !cursor.AtLineEnd() && (IsDigit(cursor.Peek()) || cursor.Peek() == '.');
             cursor.Next()) {
            number.Add(cursor.Peek());
            end = cursor.Here() + 1;
        }
        // The word as written, for a message.
        const auto word = [start, end] { return Compacted(start, end); };
        if (number.digits == 0 || number.points > 1) {
            return LineProblem{ProblemKind::BadNumber,
                               end == start + 1 ? std::string(1, letter) + " 后面没有数字"
                                                : "读不出的数字 " + Echo(word())};
        }
        double value = 0;
        if (!number.ExactValue(value) && !ReadLongDecimal(Compacted(digitsStart, end), value)) {
            return LineProblem{ProblemKind::BadNumber, "读不出的数字 " + Echo(word())};
        }
        if (negative) value = -value;

        if (programNumber) return Unknown(word());
        std::optional<ModalGroup> group;
        Slot slot = kSlotCount;
        switch (letter) {
            case 'N':
                if (index != 0) return LineProblem{ProblemKind::UnknownWord, "行号只能在行首"};
                continue;
            case 'O':
                if (index != 0) return Unknown(word());
                programNumber = true;
                continue;
            case 'G':
                group = GroupOf(kGCodeGroups, value);
                break;
            case 'M':
                group = GroupOf(kMCodeGroups, value);
                break;
            case 'F':
            case 'S':
                if (value < 0) {
                    return LineProblem{ProblemKind::BadNumber, Echo(word()) + " 不能是负数"};
                }
                slot = letter == 'F' ? kF : kS;
                break;
            case 'X':
                slot = kX;
                break;
            case 'Y':
                slot = kY;
                break;
            case 'Z':
                slot = kZ;
                break;
            case 'I':
                slot = kI;
                break;
            case 'J':
                slot = kJ;
                break;
            case 'R':
                slot = kR;
                break;
            default:
                return Unknown(word());
        }
        if (slot != kSlotCount) {
            if (block.Has(slot)) {
                return LineProblem{ProblemKind::RepeatedWord,
                                   std::string("一行里有两个 ") + letter};
            }
            block.value[slot] = value;
            block.present |= 1u << slot;
            continue;
        }
        if (!group) return Unknown(word());
        const std::uint32_t bit = 1u << static_cast<int>(*group);
        if ((groups & bit) != 0) {
            return LineProblem{ProblemKind::RepeatedWord,
                               "同一类的代码一行里出现两次：" + Echo(word())};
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
            case 94:
                block.dropsFeedRate = true;
                break;
            default:
                break;  // G17 and G54 to G59 change nothing this reader keeps
        }
    }
    return std::nullopt;
}

bool IsArc(Motion motion) {
    return motion == Motion::Clockwise || motion == Motion::CounterClockwise;
}

LineProblem Unreachable(double radius) {
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, radius).ptr;
    return {ProblemKind::ArcUnreachable, "圆弧半径 " + std::string(number, end) + " 到不了终点"};
}

// Whether an I J arc's centre is equally far from both ends, within the tolerance that lets
// the controller cut a spiral between them.
std::optional<LineProblem> CheckOffsetArc(double startRadius, double endRadius,
                                          const ArcTolerance& tolerance) {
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

bool IsFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A number that reads, but whose point or feed rate lies beyond what a double holds.
LineProblem OutOfRange() {
    return {ProblemKind::BadNumber, "数字超出范围"};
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
    // The controller takes a line's F before its G20/G21, and a feed rate keeps its speed when
    // the units change later.
    if (block.dropsFeedRate) next.feedRate = 0;
    if (block.Has(kF)) next.feedRate = block.value[kF] * modal.millimetresPerUnit;
    if (!std::isfinite(next.feedRate)) return OutOfRange();

    const bool hasAxes = block.Has(kX) || block.Has(kY) || block.Has(kZ);
    const bool hasRadius = block.Has(kR);
    const bool hasOffsets = block.Has(kI) || block.Has(kJ);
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
        Point end = at;
        const auto axis = [&](Slot slot, double& coordinate, double from) {
            if (!block.Has(slot)) return;
            const double value = block.value[slot] * unit;
            coordinate = next.incremental ? from + value : value;
        };
        axis(kX, end.x, at.x);
        axis(kY, end.y, at.y);
        axis(kZ, end.z, at.z);
        if (!IsFinite(end)) return OutOfRange();
        MoveKind kind = MoveKind::Rapid;
        double feedRate = 0;
        if (next.motion != Motion::Rapid) {
            if (next.feedRate <= 0) {
                return LineProblem{ProblemKind::FeedRateNotPositive, "还没有进给速度 F"};
            }
            feedRate = next.feedRate;
            kind = MoveKind::Feed;
        }
        Move move{kind, Plane::XY, at, end, {}, 0, 0, 0, feedRate, line};
        if (IsArc(next.motion)) {
            const bool clockwise = next.motion == Motion::Clockwise;
            move.kind = clockwise ? MoveKind::ArcClockwise : MoveKind::ArcCounterClockwise;
            if (hasRadius == hasOffsets) {
                return LineProblem{ProblemKind::ArcWithoutRadius,
                                   hasRadius ? "圆弧不能同时给 R 和 I J" : "圆弧缺少 R 或 I J"};
            }
            const ArcTolerance& tolerance =
                unit == 1.0 ? kMillimetreArcTolerance : kInchArcTolerance;
            const PlanePoint from = InPlane(at, move.plane);
            const PlanePoint to = InPlane(end, move.plane);
            PlanePoint centre;
            if (hasRadius) {
                if (from.first == to.first && from.second == to.second) {
                    return LineProblem{ProblemKind::ArcUnreachable,
                                       "圆弧的起点和终点重合，R 定不了圆心"};
                }
                const double r = block.value[kR] * unit;
                const auto found = RadiusArcCentre(from, to, r, clockwise, tolerance.radius);
                if (!found) return Unreachable(std::fabs(r));
                centre = *found;
            } else {
                centre = {from.first + block.Or0(kI) * unit, from.second + block.Or0(kJ) * unit};
            }
            move.centre = FromPlane(centre, Across(at, move.plane), move.plane);
            move.startRadius = std::hypot(from.first - centre.first, from.second - centre.second);
            move.endRadius = std::hypot(to.first - centre.first, to.second - centre.second);
            if (!IsFinite(move.centre) || !std::isfinite(move.startRadius) ||
                !std::isfinite(move.endRadius)) {
                return OutOfRange();
            }
            if (hasOffsets) {
                if (auto problem = CheckOffsetArc(move.startRadius, move.endRadius, tolerance)) {
                    return problem;
                }
            }
            move.sweep = ArcSweep(from, to, centre, clockwise, unit);
        }
        moves.push_back(move);
        at = end;
    }
    modal = next;
    return std::nullopt;
}
}  // namespace

Toolpath ReadToolpath(std::string_view program) {
    Toolpath path;
    // Program lines run 10 to 20 bytes and most of them move: room for that many, without
    // counting the lines first, spares the copies of a growing vector. The cap keeps a long
    // text that moves little (blank lines, comments) from costing memory for moves it never
    // makes; a longer program grows the vector as it fills.
    path.moves.reserve(std::min(program.size() / 10, kReservedMoves));
    Modal modal;
    Point at;
    bool opened = false;       // the first line was "%"
    bool ended = false;        // by M2, M30 or the "%" that closes the opening one
    std::size_t lastLine = 0;  // the last line with anything but blanks, up to the end
    ProgramCursor cursor(program);
    for (std::size_t number = 1; cursor.NextLine(); ++number) {
        if (cursor.AtLineEnd() && !cursor.Unclosed()) {
            // Blank, or a comment alone, which stops a later "%" from opening the program.
            if (cursor.Commented() && !ended) lastLine = number;
            continue;
        }
        if (cursor.Peek() == '%') {
            ProgramCursor after = cursor;
            after.Next();
            if (after.AtLineEnd() && !after.Commented() && !after.Unclosed()) {
                if (ended) continue;  // the tape mark after M2 or M30
                if (lastLine == 0) {
                    opened = true;
                } else if (opened) {
                    ended = true;
                } else {
                    path.problems.push_back({number, ProblemKind::UnknownWord,
                                             "% 只能在程序的第一行，以及与之配对的最后一行"});
                }
                lastLine = number;
                continue;
            }
        }
        if (ended) {
            path.problems.push_back({number, ProblemKind::AfterProgramEnd, "程序结束以后还有内容"});
            return path;
        }
        lastLine = number;
        Block block;
        auto problem = ParseWords(cursor, block);
        // An open comment spoils the line whatever its words hold, so the rest of a line whose
        // words went wrong is still looked through for one.
        cursor.SkipLine();
        if (cursor.Unclosed()) {
            problem = LineProblem{ProblemKind::UnclosedComment, "括号注释没有闭合"};
        } else if (!problem) {
            problem = Execute(block, number, modal, at, path.moves);
        }
        if (problem) {
            path.problems.push_back({number, problem->kind, std::move(problem->message)});
        } else if (block.endsProgram) {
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

}  // namespace gcode
