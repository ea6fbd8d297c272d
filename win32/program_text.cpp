/*
 * Keeps the box's text in one wide string beside a sorted vector of line starts, each the place
 * after an LF, with 0 always first. Assign rebuilds both from scratch and drops the undo edit.
 * Replace records at most one undo edit and hands the change to Splice, which patches the line
 * starts and the text in one step so they keep agreeing. Undo puts the recorded edit's removed
 * text back through Splice and keeps the reverse as the next undo.
 */
#include "win32/program_text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace win32 {

namespace {

// The starts of the lines that begin inside `text`, which itself starts at `offset`.
void AddLineStarts(std::wstring_view text, std::size_t offset, std::vector<std::size_t>& starts) {
    // Each LF found yields the place after it, shifted by `offset` so the place is absolute in the
    // whole text.
    for (std::size_t at = text.find(L'\n'); at != std::wstring_view::npos;
         at = text.find(L'\n', at + 1)) {
        starts.push_back(offset + at + 1);
    }
}

}  // namespace

std::wstring WithCrLf(std::wstring_view text) {
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == L'\r' || text[at] == L'\n') {
            result += L"\r\n";
            if (text[at] == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n') ++at;
        } else {
            result += text[at];
        }
    }
    return result;
}

ProgramText::ProgramText(std::wstring_view text) {
    Assign(text);
}

void ProgramText::Assign(std::wstring_view text) {
    // Room to type in: a typed character then moves the text after it, never the whole text to
    // a new place. A buffer far larger than the new text is given back.
    const std::size_t room = text.size() + text.size() / 8 + 4096;
    // For 80000 characters the room is 80000 + 10000 + 4096 = 94096; a buffer of more than 188192
    // is dropped first so reserve can shrink it.
    if (text_.capacity() > 2 * room) text_ = std::wstring();
    text_.reserve(room);
    text_.assign(text);
    lineStarts_.clear();
    lineStarts_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')) + 1);
    lineStarts_.push_back(0);
    AddLineStarts(text_, 0, lineStarts_);
    undo_.reset();
}

std::size_t ProgramText::LineLength(std::size_t line) const {
    // The line ends one before the next line's start, on its LF; the last line has no LF and ends
    // at the text's end.
    std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 1 : text_.size();
    if (end > lineStarts_[line] && line + 1 < lineStarts_.size() && text_[end - 1] == L'\r') --end;
    return end - lineStarts_[line];
}

std::wstring_view ProgramText::Line(std::size_t line) const {
    return std::wstring_view(text_).substr(lineStarts_[line], LineLength(line));
}

std::size_t ProgramText::LineOf(std::size_t at) const {
    // The first start past `at`, less one, is the line holding `at`; with starts {0, 7}, place 7
    // gives index 2 - 1 = 1. Since the first start is 0, the result never underflows.
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at);
    return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

void ProgramText::Splice(std::size_t start, std::size_t end, std::wstring_view inserted) {
    // The lines that began inside the replaced text go; those after it move by the difference.
    const auto first = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), start);
    // Starts in (start, end] came after an LF inside the replaced text. For "A\r\nB" (starts 0,
    // 3), Splice(1, 3, "") drops start 3.
    const auto last = std::upper_bound(first, lineStarts_.end(), end);
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(end - start);
    // The shift uses the old positions, before the erase and insert change which iterators are
    // valid.
    for (auto line = last; line != lineStarts_.end(); ++line) {
        *line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*line) + shift);
    }
    std::vector<std::size_t> added;
    AddLineStarts(inserted, start, added);
    const auto at = lineStarts_.erase(first, last);
    // The new starts lie in (start, start + inserted size], between the kept starts, so the vector
    // stays sorted.
    lineStarts_.insert(at, added.begin(), added.end());
    text_.replace(start, end - start, inserted);
}

std::size_t ProgramText::Replace(std::size_t start, std::size_t end, std::wstring_view inserted,
                                 bool typed) {
    // An end past the text is taken as its end and a start past the end as the end, so the
    // replaced range is always valid.
    end = std::min(end, text_.size());
    start = std::min(start, end);
    // Only typed text with nothing selected, going in right where the last typed insertion ended,
    // grows that edit; its removed text stays the first one.
    if (typed && start == end && undo_ && undo_->typed &&
        undo_->start + undo_->insertedLength == start) {
        undo_->insertedLength += inserted.size();
    } else {
        undo_ = Edit{start, inserted.size(), text_.substr(start, end - start), typed};
    }
    Splice(start, end, inserted);
    return start + inserted.size();
}

std::optional<std::size_t> ProgramText::Undo() {
    if (!undo_) return std::nullopt;
    Edit edit = std::move(*undo_);
    const std::size_t end = edit.start + edit.insertedLength;
    // The redo is marked untyped, so a character typed after an undo starts a new edit.
    Edit redo{edit.start, edit.removed.size(), text_.substr(edit.start, edit.insertedLength),
              false};
    Splice(edit.start, end, edit.removed);
    undo_ = std::move(redo);
    return edit.start + edit.removed.size();
}

}  // namespace win32
