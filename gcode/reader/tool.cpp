/*
 * Turns a tool table's text into a ToolTable and looks tools up in it. ParseToolTable splits the
 * text at newlines and cuts each line at ';'. It then splits the line at blanks into words, each a
 * letter and a number, and keeps T, Z, D and Q; the other letters are only checked for a readable
 * number. The first bad line ends parsing with a message naming the table and the line. Find
 * scales a stored tool's length and diameter to mm by the table's own unit, or by the program's
 * when the table gives none.
 */
#include "gcode/reader/tool.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>

namespace gcode {

namespace {

// The letters of a tool table line: the tool, its pocket, the offsets of every axis, the
// diameter, the front and back angles and the orientation.
constexpr std::string_view kTableLetters = "TPXYZABCUVWDIJQ";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The number of a word after its letter, the whole of it and finite; a "+" may lead.
std::optional<double> WordValue(std::string_view digits) {
    // The '+' is removed before parsing, so only the digits reach from_chars. A bare "+" leaves
    // nothing and is refused below.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = fast_float::from_chars(digits.data(), digits.data() + digits.size(),
                                                     value, fast_float::chars_format::fixed);
    // The whole remainder must be the number: "12.5mm" stops early and is refused, and so is an
    // empty word such as a bare "Z".
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The bound keeps the later cast to int in range. T0 passes here and is refused by the caller.
bool IsToolNumber(double value) {
    return value >= 0 && value == std::floor(value) && value < 1e9;
}

}  // namespace

std::optional<Tool> ToolTable::Find(int number, double programMillimetresPerUnit) const {
    // Without a table, or for T0, the tool is made on the spot with length and diameter 0.
    if (!given_ || number == 0) return Tool{number};
    // Searching from the back finds the last line with this number, so a later line replaces an
    // earlier one.
    const auto found = std::find_if(tools_.rbegin(), tools_.rend(),
                                    [number](const Tool& tool) { return tool.number == number; });
    if (found == tools_.rend()) return std::nullopt;
    // For example, a table unit of 0 and program inches (25.4) turn a length of 0.5 into 12.7 mm.
    const double unit = millimetresPerUnit_ != 0 ? millimetresPerUnit_ : programMillimetresPerUnit;
    Tool tool = *found;
    tool.length *= unit;
    tool.diameter *= unit;
    return tool;
}

std::variant<ToolTable, std::string> ParseToolTable(std::string_view text, std::string name,
                                                    double millimetresPerUnit) {
    std::vector<Tool> tools;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // A line that is only a comment becomes empty here.
        line = line.substr(0, line.find(';'));
        const auto refused = [&](const std::string& why) {
            return name + " 第 " + std::to_string(lineNumber) + " 行：" + why;
        };
        Tool tool;
        bool numbered = false;
        bool any = false;
        for (std::size_t at = 0; at < line.size();) {
            if (IsBlank(line[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < line.size() && !IsBlank(line[end])) ++end;
            const std::string_view word = line.substr(at, end - at);
            at = end;
            any = true;
            // The word is never empty, since it starts at a non-blank character.
            const char letter = Upper(word.front());
            if (kTableLetters.find(letter) == std::string_view::npos) {
                return refused("不认识 " + std::string(word));
            }
            const std::optional<double> value = WordValue(word.substr(1));
            if (!value) return refused("读不懂 " + std::string(word));
            if (letter == 'T') {
                if (!IsToolNumber(*value)) return refused("刀号要是正整数：" + std::string(word));
                tool.number = static_cast<int>(*value);
                numbered = true;
            } else if (letter == 'Z') {
                tool.length = *value;
            } else if (letter == 'D') {
                tool.diameter = *value;
            } else if (letter == 'Q') {
                // The cast truncates, so Q2.7 gives orientation 2.
                tool.orientation = static_cast<int>(*value);
            }
        }
        // Blank and comment-only lines are skipped, but they still count toward lineNumber in
        // messages.
        if (!any) continue;
        // T0 is refused just like a line with no T.
        if (!numbered || tool.number == 0) return refused("没有刀号 T");
        tools.push_back(tool);
    }
    return ToolTable(std::move(name), std::move(tools), millimetresPerUnit);
}

}  // namespace gcode
