#include "gcode/reader/program_lexer.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "gcode/reader/expression.h"

namespace gcode {

namespace {

constexpr std::size_t kMaxEchoedWord = 24;

// The values as they are, but a named parameter not set reads as 0.
class UnsetAsZero final : public ParameterValues {
  public:
    explicit UnsetAsZero(const ParameterValues& values) : values_(values) {}
    std::optional<double> Numbered(int number) const override { return values_.Numbered(number); }
    std::optional<double> Named(std::string_view name) const override {
        return values_.Named(name).value_or(0);
    }
    bool IsPredefined(std::string_view name) const override { return values_.IsPredefined(name); }

  private:
    const ParameterValues& values_;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The letters that start a word: A to Z, and @ and ^ of polar coordinates.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || c == '@' || c == '^';
}

// The significant characters of a piece of one line, as the words of a message.
std::string Compacted(std::string_view text) {
    std::string compact;
    ProgramCursor cursor(text);
    cursor.NextLine();
    for (; !cursor.AtLineEnd(); cursor.Next()) compact.push_back(cursor.Peek());
    return compact;
}

// Short numbers, which is what programs hold, have an exact fast path: an integer below 2^53
// divided by a power of ten that a double holds exactly rounds correctly in one division, when
// the caller's mode rounds to nearest (`nearest`). False where that path is not exact.
bool ExactDecimal(std::uint64_t mantissa, int fraction, bool nearest, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa >= std::uint64_t{1} << 53 || fraction > 22) return false;
    if (fraction > 0 && !nearest) return false;
    value = static_cast<double>(mantissa);
    // Whole numbers, most words of a program, need no division (by 1, which changes nothing).
    if (fraction > 0) value /= kPowersOfTen[fraction];
    return true;
}

// The digits of a number, with at most one point, taken as they come.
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
    bool ExactValue(bool nearest, double& value) const {
        return significant <= 15 && ExactDecimal(mantissa, fraction, nearest, value);
    }
};

// What a byte after a number's digits says of it: blanks may go on with it, a letter or the
// line's end close it, anything else needs a closer look.
enum class After : std::uint8_t { Other, Blank, End };
constexpr std::array<After, 256> kAfterNumber = [] {
    std::array<After, 256> after{};
    for (const char c : {' ', '\t', '\r'}) after[static_cast<unsigned char>(c)] = After::Blank;
    after['\n'] = After::End;
    for (char c = 'A'; c <= 'Z'; ++c) {
        after[static_cast<unsigned char>(c)] = After::End;
        after[static_cast<unsigned char>(c - 'A' + 'a')] = After::End;
    }
    return after;
}();

// Digits with at most one point, as a double rounded to nearest in every rounding mode.
bool ReadLongDecimal(const std::string& digits, double& value) {
    const auto [end, error] =
        fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && std::isfinite(value);
}

LineProblem Unknown(std::string_view what) {
    return {ProblemKind::UnknownWord, "不认识的字 " + EchoWord(what)};
}

// Whether a line starts with a word of the macro language of other controllers: IF … GOTO,
// WHILE … DO, GOTO, END.
bool FanucMacro(const char* start, const char* end) {
    std::string letters;
    ProgramCursor cursor(std::string_view(start, static_cast<std::size_t>(end - start)));
    cursor.NextLine();
    for (; !cursor.AtLineEnd() && IsLetter(cursor.Peek()) && letters.size() < 5; cursor.Next()) {
        letters.push_back(cursor.Peek());
    }
    return letters == "IF" || letters == "WHILE" || letters == "GOTO" || letters.starts_with("END");
}

}  // namespace

std::string EchoWord(std::string_view text) {
    std::string word = Compacted(text);
    // Only printable ASCII, so that a message stays valid UTF-8 whatever the bytes.
    for (char& c : word) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    if (word.size() <= kMaxEchoedWord) return word;
    return word.substr(0, kMaxEchoedWord) + "…";
}

bool ProgramLexer::Next() {
    if (!cursor_.NextLine()) return false;
    line_.number += 1;
    line_.words = {};
    line_.assignments = {};
    line_.control.reset();
    line_.skipped = false;
    line_.programNumber = {};
    line_.problem.reset();
    line_.percent = false;
    if (cursor_.AtLineEnd()) {
        // Nothing but blanks and comments, unless a comment stays open.
        line_.commented = cursor_.Commented();
        line_.blank = !cursor_.Commented() && !cursor_.Unclosed();
        if (cursor_.Unclosed()) {
            line_.problem = LineProblem{ProblemKind::UnclosedComment, "括号注释没有闭合"};
        } else if (cursor_.Nested()) {
            line_.problem = LineProblem{ProblemKind::UnclosedComment, "括号里不能再有括号"};
        }
        return true;
    }
    line_.blank = false;
    if (cursor_.Peek() == '%') {
        ProgramCursor after = cursor_;
        after.Next();
        if (after.AtLineEnd() && !after.Commented() && !after.Unclosed() && !cursor_.Commented()) {
            line_.percent = true;
            line_.commented = false;
            cursor_ = after;
            return true;
        }
    }
    if (skipping_ && cursor_.Peek() != 'O') {
        cursor_.SkipLine();
        line_.skipped = true;
        line_.commented = cursor_.Commented();
        return true;
    }
    std::size_t count = 0;
    auto problem = ReadWords(count);
    // An open comment spoils the line whatever its words hold, so the rest of a line whose
    // words went wrong is still looked through for one.
    cursor_.SkipLine();
    line_.commented = cursor_.Commented();
    if (cursor_.Unclosed()) {
        problem = LineProblem{ProblemKind::UnclosedComment, "括号注释没有闭合"};
    } else if (cursor_.Nested()) {
        problem = LineProblem{ProblemKind::UnclosedComment, "括号里不能再有括号"};
    }
    if (problem) {
        line_.problem = std::move(problem);
    } else {
        line_.words = std::span<const Word>(words_.data(), count);
        line_.assignments = std::span<const Assignment>(assignments_.data(), assignmentCount_);
        line_.programNumber = programNumber_;
    }
    return true;
}

bool ProgramLexer::ReadPlainNumber(const char* start, Word& word) {
    if (cursor_.AtLineEnd()) return false;
    const char* at = cursor_.Here();
    const char* const end = cursor_.End();
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    const char* const digits = at;
    std::uint64_t mantissa = 0;
    const auto take = [&] {
        for (; at != end && IsDigit(*at); ++at) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
        }
    };
    take();
    int fraction = -1;
    if (at != end && *at == '.') {
        const char* const point = ++at;
        take();
        fraction = static_cast<int>(at - point);
    }
    const char* const numberEnd = at;
    // Up to 15 digits, which the mantissa holds without overflow.
    const auto count = at - digits - (fraction >= 0 ? 1 : 0);
    if (count == 0 || count > 15) return false;
    while (at != end && kAfterNumber[static_cast<unsigned char>(*at)] == After::Blank) ++at;
    // Anything but the next word or the line's end may belong to this number or spoil it.
    if (at != end && kAfterNumber[static_cast<unsigned char>(*at)] != After::End) return false;
    if (!ExactDecimal(mantissa, fraction, roundsToNearest_, word.value)) return false;
    if (negative) word.value = -word.value;
    word.whole = !negative && fraction < 0 && mantissa <= INT32_MAX
                     ? static_cast<std::int32_t>(mantissa)
                     : -1;
    word.text = std::string_view(start, static_cast<std::size_t>(numberEnd - start));
    cursor_.SkipTo(at);
    return true;
}

bool ProgramLexer::AtComputedValue() const {
    // A parameter, an expression or a function, with or without signs before it; one sign
    // before a digit or a point starts a plain number.
    ProgramCursor value = cursor_;
    int signs = 0;
    for (; !value.AtLineEnd() && (value.Peek() == '+' || value.Peek() == '-'); value.Next()) {
        ++signs;
    }
    if (value.AtLineEnd()) return false;
    const char c = value.Peek();
    return c == '[' || c == '#' || AtFunction(value) || (signs > 1 && (IsDigit(c) || c == '.'));
}

std::optional<LineProblem> ProgramLexer::ReadControl(std::string label) {
    struct Named {
        std::string_view name;
        ControlWord word;
    };
    static constexpr Named kWords[] = {
        {"SUB", ControlWord::Sub},
        {"ENDSUB", ControlWord::EndSub},
        {"RETURN", ControlWord::Return},
        {"CALL", ControlWord::Call},
        {"IF", ControlWord::If},
        {"ELSEIF", ControlWord::ElseIf},
        {"ELSE", ControlWord::Else},
        {"ENDIF", ControlWord::EndIf},
        {"WHILE", ControlWord::While},
        {"ENDWHILE", ControlWord::EndWhile},
        {"DO", ControlWord::Do},
        {"REPEAT", ControlWord::Repeat},
        {"ENDREPEAT", ControlWord::EndRepeat},
        {"BREAK", ControlWord::Break},
        {"CONTINUE", ControlWord::Continue},
    };
    std::string letters;
    for (; !cursor_.AtLineEnd() && IsLetter(cursor_.Peek()) && letters.size() < 10;
         cursor_.Next()) {
        letters.push_back(cursor_.Peek());
    }
    const auto found = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](const Named& named) { return named.name == letters; });
    if (found == std::end(kWords)) {
        return LineProblem{ProblemKind::UnknownWord,
                           "O 后面要 sub、call、if、while、do、repeat 等：" + EchoWord(letters)};
    }
    ControlLine control{std::move(label), found->word, {}};
    while (!cursor_.AtLineEnd()) {
        if (cursor_.Peek() != '[') {
            return LineProblem{ProblemKind::UnknownWord, "O 字这一行只能有 [值]"};
        }
        if (skipping_ && control.label != evaluatedLabel_) {
            // Passed over unread, brackets and all.
            int depth = 0;
            do {
                depth += cursor_.Peek() == '[' ? 1 : cursor_.Peek() == ']' ? -1 : 0;
                cursor_.Next();
            } while (depth > 0 && !cursor_.AtLineEnd());
            continue;
        }
        double value = 0;
        const UnsetAsZero unsetAsZero(values_);
        if (auto problem = ReadValue(cursor_, skipping_ ? unsetAsZero : values_, value)) {
            return problem;
        }
        control.arguments.push_back(value);
    }
    line_.control = std::move(control);
    return std::nullopt;
}

std::optional<LineProblem> ProgramLexer::ReadWords(std::size_t& count) {
    if (cursor_.Peek() == '/') cursor_.Next();  // block delete, which is off
    assignmentCount_ = 0;
    programNumber_.clear();
    for (int index = 0; !cursor_.AtLineEnd(); ++index) {
        const char* const start = cursor_.Here();
        const char letter = cursor_.Peek();
        if (!IsLetter(letter)) {
            if (letter == '#') {
                if (assignmentCount_ == assignments_.size()) assignments_.emplace_back();
                if (auto problem =
                        ReadAssignment(cursor_, values_, assignments_[assignmentCount_])) {
                    return problem;
                }
                ++assignmentCount_;
                continue;
            }
            const auto byte = static_cast<unsigned char>(letter);
            if (byte < 0x21 || byte > 0x7E) {
                return LineProblem{ProblemKind::UnknownWord, "不认识的字符"};
            }
            return Unknown(std::string_view(&letter, 1));
        }
        cursor_.Next();
        if (letter == 'O' && index == 0) {
            // A label: a number, or a name in angle brackets.
            std::string label;
            if (!cursor_.AtLineEnd() && cursor_.Peek() == '<') {
                for (cursor_.Next(); !cursor_.AtLineEnd() && cursor_.Peek() != '>';
                     cursor_.Next()) {
                    label.push_back(cursor_.Peek());
                }
                if (cursor_.AtLineEnd()) return LineProblem{ProblemKind::BadNumber, "o<名> 缺少 >"};
                cursor_.Next();
                if (label.empty()) return LineProblem{ProblemKind::BadNumber, "o<> 里没有名字"};
                return ReadControl(std::move(label));
            }
            for (; !cursor_.AtLineEnd() && IsDigit(cursor_.Peek()); cursor_.Next()) {
                if (!label.empty() || cursor_.Peek() != '0') label.push_back(cursor_.Peek());
            }
            if (cursor_.Here() == start + 1)
                return LineProblem{ProblemKind::BadNumber, "O 后面没有数字"};
            if (label.empty()) label = "0";
            // An O number alone names the program, or a subprogram that M98 calls.
            if (cursor_.AtLineEnd()) {
                programNumber_ = label;
                return std::nullopt;
            }
            return ReadControl(std::move(label));
        }
        // Read into the place after the words so far, and counted there if it is a word.
        Word& word = words_[count];
        word.letter = letter;
        const bool plain = ReadPlainNumber(start, word);
        if (!plain && AtComputedValue()) {
            word.whole = -1;
            if (auto problem = ReadValue(cursor_, values_, word.value)) return problem;
            word.text = std::string_view(start, static_cast<std::size_t>(cursor_.Here() - start));
        } else if (!plain) {
            word.whole = -1;
            double& value = word.value;
            std::string_view& text = word.text;
            const char* end = start + 1;  // of the word in the text
            bool negative = false;
            if (!cursor_.AtLineEnd() && (cursor_.Peek() == '+' || cursor_.Peek() == '-')) {
                negative = cursor_.Peek() == '-';
                end = cursor_.Here() + 1;
                cursor_.Next();
            }
            const char* const digitsStart = cursor_.Here();
            DecimalDigits number;
            for (; !cursor_.AtLineEnd() && (IsDigit(cursor_.Peek()) || cursor_.Peek() == '.');
                 cursor_.Next()) {
                number.Add(cursor_.Peek());
                end = cursor_.Here() + 1;
            }
            text = std::string_view(start, static_cast<std::size_t>(end - start));
            if (number.digits == 0 && index == 0 && FanucMacro(start, cursor_.End())) {
                return LineProblem{ProblemKind::Unsupported,
                                   "不支持：Fanuc 宏程序 IF/WHILE/GOTO，这里要用 o 字"};
            }
            if (number.digits == 0 || number.points > 1) {
                return LineProblem{ProblemKind::BadNumber,
                                   end == start + 1 ? std::string(1, letter) + " 后面没有数字"
                                                    : "读不出的数字 " + EchoWord(text)};
            }
            if (!number.ExactValue(roundsToNearest_, value) &&
                !ReadLongDecimal(Compacted(std::string_view(
                                     digitsStart, static_cast<std::size_t>(end - digitsStart))),
                                 value)) {
                return LineProblem{ProblemKind::BadNumber, "读不出的数字 " + EchoWord(text)};
            }
            if (negative) value = -value;
        }
        switch (letter) {
            case 'N':
                if (index != 0) return LineProblem{ProblemKind::MisplacedWord, "行号只能在行首"};
                continue;
            case 'O':
                return Unknown(word.text);
            default:
                break;
        }
        if (count == kMaxWords) return LineProblem{ProblemKind::RepeatedWord, "一行里的字太多"};
        ++count;
    }
    return std::nullopt;
}

}  // namespace gcode
