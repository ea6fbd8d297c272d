// The first stage of reading a program: its text split into lines and each line into words, a
// letter and a value, and the parameters it sets, as LinuxCNC's interpreter reads them. A value
// may be computed from parameters and expressions (expression.h). No allocation for a line of
// plain numbers (a word's text is a view into the program); a line that does not read gets the
// first problem on it, whose message names what stands there in an operator's words when it is
// a feature this reader does not take (a subroutine). Pure; linear in the text.
//
// Blanks (space, tab, CR) may stand anywhere, even inside a number; comments in parentheses or
// after ";" count as blanks; letters are read in upper case; "/" opens a line to skip when the
// block delete switch is on (it is off); an "O" number alone is the program's number.
//
//   ProgramLexer lexer("N10 g1 x 1.5 (cut) F100\n%\nG1 X#<depth>", no parameters set);
//   lexer.Next() -> line 1, words G1, X1.5, F100 (N is a line number, not a word), commented
//   lexer.Next() -> line 2, a "%" line, no words
//   lexer.Next() -> line 3, problem "参数 #<depth> 没有赋值"
//   lexer.Next() -> false
#pragma once

#include <array>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/reader/parameters.h"
#include "gcode/reader/problem.h"

namespace gcode {

// A letter with its number. `text` is the word as written, blanks included, for messages.
struct Word {
    char letter = 0;
    // The number again when it is written as digits alone and is below 2^31, as codes are
    // written, so that they are looked up without arithmetic on doubles; -1 otherwise.
    std::int32_t whole = -1;
    double value = 0;
    std::string_view text;
};

// The control words of the controller's language, which stand after an O label.
enum class ControlWord : std::uint8_t {
    Sub,
    EndSub,
    Return,
    Call,
    If,
    ElseIf,
    Else,
    EndIf,
    While,
    EndWhile,
    Do,
    Repeat,
    EndRepeat,
    Break,
    Continue,
};

// "o100 call [1] [2]", "o<pocket> if [#1 GT 0]": the label (digits as written without leading
// zeros, or the name in upper case without blanks), the word, and the values in brackets after
// it, read only when the lexer is not skipping.
struct ControlLine {
    std::string label;
    ControlWord word = ControlWord::Sub;
    std::vector<double> arguments;
};

struct LexedLine {
    std::size_t number = 0;       // 1-based
    bool blank = true;            // nothing at all but blanks
    bool commented = false;       // a comment stands on it
    bool percent = false;         // "%" alone between blanks: a tape mark
    std::span<const Word> words;  // empty when the line has a problem
    // The parameters the line sets, in its order, for when it has run; empty when the line has
    // a problem.
    std::span<const Assignment> assignments;
    // An O label with a control word; then the line has no words.
    std::optional<ControlLine> control;
    // Passed over while skipping: not read, unless it is a control line.
    bool skipped = false;
    // An O number alone: the program's number, or where a subprogram starts.
    std::string_view programNumber;
    std::optional<LineProblem> problem;
};

// Words are echoed in messages up to this many characters, so a message stays short however
// long the word, and with "?" for each byte that is not printable ASCII.
std::string EchoWord(std::string_view text);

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
        lineStart_ = at_;
        unclosed_ = false;
        commented_ = false;
        nested_ = false;
        Settle();
        return true;
    }

    // Where the line the cursor is on starts in the text; RestartAt with it reads that line
    // again at the next NextLine.
    const char* LineStart() const { return lineStart_; }
    void RestartAt(const char* lineStart) {
        at_ = lineStart;
        started_ = false;
    }

    bool AtLineEnd() const { return significant_ == kLineEnd; }
    // The significant character at the cursor; only before the line's end.
    char Peek() const { return significant_; }
    // Where that character stands in the text, and where the text ends.
    const char* Here() const { return at_; }
    const char* End() const { return end_; }
    // Moves to `to`, further on this line, when only plain characters and blanks, no comment,
    // stand between.
    void SkipTo(const char* to) {
        at_ = to;
        Settle();
    }
    void Next() {
        ++at_;
        Settle();
    }
    void SkipLine() {
        while (!AtLineEnd()) Next();
    }
    // Whether a "(" on this line has no ")", once the cursor is at the line's end.
    bool Unclosed() const { return unclosed_; }
    // Whether this line has held a comment up to the cursor, and one with a "(" inside.
    bool Commented() const { return commented_; }
    bool Nested() const { return nested_; }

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
                    for (++at_; at_ != end_ && *at_ != ')' && *at_ != '\n'; ++at_) {
                        nested_ = nested_ || *at_ == '(';
                    }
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
    const char* lineStart_ = nullptr;
    char significant_ = kLineEnd;  // the character at `at_`, or kLineEnd
    bool started_ = false;
    bool unclosed_ = false;
    bool commented_ = false;
    bool nested_ = false;
};

class ProgramLexer {
  public:
    // Values in the program (#1, [1+2], SIN[30]) read `values` as they are when the line is read.
    ProgramLexer(std::string_view program, const ParameterValues& values)
        : text_(program),
          cursor_(program),
          values_(values),
          roundsToNearest_(std::fegetround() == FE_TONEAREST) {}

    std::string_view Text() const { return text_; }

    // Reads the next line; false after the last one.
    bool Next();
    const LexedLine& Line() const { return line_; }

    // Where the line just read starts, and going back (or on) to a line so that Next reads it.
    struct Place {
        const char* start = nullptr;
        std::size_t number = 0;
    };
    Place LinePlace() const { return {cursor_.LineStart(), line_.number}; }
    Place NextLinePlace() const {
        const char* after = cursor_.Here() == cursor_.End() ? cursor_.End() : cursor_.Here() + 1;
        return {after, line_.number + 1};
    }
    void Resume(Place place) {
        cursor_.RestartAt(place.start);
        line_.number = place.number - 1;
    }
    // While skipping (the branch of an if not taken, a subroutine's definition), lines are not
    // read and nothing on them is evaluated, but for the control lines, whose values are not.
    void Skip(bool skipping) {
        skipping_ = skipping;
        evaluatedLabel_.reset();
    }
    // Skipping a subroutine's definition: the values of its own control lines (its returns and
    // endsub) are evaluated as they are passed, as the controller does, a parameter not yet
    // set as 0; a value it cannot take is the line's problem.
    void SkipEvaluating(std::string label) {
        skipping_ = true;
        evaluatedLabel_ = std::move(label);
    }

  private:
    // More words than any line the controller takes can hold: each letter once, and a few
    // G and M codes.
    static constexpr std::size_t kMaxWords = 48;

    std::optional<LineProblem> ReadWords(std::size_t& count);
    // The rest of a line after "O" and its label, when a control word follows.
    std::optional<LineProblem> ReadControl(std::string label);
    // The number after the letter at `start`, when it is a plain one (a sign, digits and a point,
    // exact on the fast path) that the next word or the line's end follows; then the cursor
    // moves there. Otherwise false, and the cursor stays.
    bool ReadPlainNumber(const char* start, Word& word);
    // Whether the value at the cursor is one to compute (expression.h).
    bool AtComputedValue() const;

    std::string_view text_;
    ProgramCursor cursor_;
    const ParameterValues& values_;
    // Looked up once: asking for the rounding mode at every number costs a call each.
    bool roundsToNearest_;
    LexedLine line_;
    std::array<Word, kMaxWords + 1> words_;  // and room for one more, read before it counts
    std::vector<Assignment> assignments_;    // the first `assignmentCount_` are this line's
    std::size_t assignmentCount_ = 0;
    bool skipping_ = false;
    std::optional<std::string> evaluatedLabel_;
    std::string programNumber_;
};

}  // namespace gcode
