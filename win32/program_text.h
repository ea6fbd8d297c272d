// The text of the G-code box as the box keeps it: UTF-16, with an index of where each line
// starts, so that a line's place, the line of a place and an edit in a program of millions of
// lines each cost a search and one move of memory, never a pass over the lines. A line ends at
// LF; the CR before it belongs to the line break, not to the line. One edit can be undone, and
// undoing it again redoes it, as in a standard edit box.
//
// Example:
//   ProgramText text(L"G0 X0\r\nG1 X5\r\n");   // lines: "G0 X0", "G1 X5", ""
//   text.LineCount() -> 3    text.LineStart(1) -> 7    text.LineLength(1) -> 5
//   text.LineOf(8) -> 1      text.Replace(7, 9, L"G2") -> the text "G0 X0\r\nG2 X5\r\n"
//   text.Undo() -> 9, the place after "G1", the text "G0 X0\r\nG1 X5\r\n" again
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// `text` with every line break as CR LF: a lone CR or LF becomes CR LF, as a typed or pasted
// line break goes into the box.   WithCrLf(L"G0\nG1\r\nM2\r") -> L"G0\r\nG1\r\nM2\r\n"
std::wstring WithCrLf(std::wstring_view text);

class ProgramText {
  public:
    explicit ProgramText(std::wstring_view text = {});

    const std::wstring& Text() const { return text_; }
    std::size_t Length() const { return text_.size(); }
    std::size_t LineCount() const { return lineStarts_.size(); }
    // `line` counts from 0 and must be below LineCount().
    std::size_t LineStart(std::size_t line) const { return lineStarts_[line]; }
    // The line's characters, its CR LF left out.
    std::size_t LineLength(std::size_t line) const;
    std::wstring_view Line(std::size_t line) const;
    // The line holding place `at` (at most Length()).
    std::size_t LineOf(std::size_t at) const;

    // Replaces the whole text; nothing is left to undo.
    void Assign(std::wstring_view text);
    // Replaces [start, end) with `inserted`; the place after the insertion is returned. A typed
    // character right after the last typed one joins its edit, so Undo takes back the word.
    std::size_t Replace(std::size_t start, std::size_t end, std::wstring_view inserted,
                        bool typed = false);
    bool CanUndo() const { return undo_.has_value(); }
    // Undoes the last edit (or redoes the undone one); the place after the restored text.
    std::optional<std::size_t> Undo();
    void ForgetUndo() { undo_.reset(); }

  private:
    struct Edit {
        std::size_t start;
        std::size_t insertedLength;
        std::wstring removed;
        bool typed;
    };
    void Splice(std::size_t start, std::size_t end, std::wstring_view inserted);

    std::wstring text_;
    std::vector<std::size_t> lineStarts_;
    std::optional<Edit> undo_;
};

}  // namespace win32
