// The tools a reading knows by number: the operator's tool table, in LinuxCNC's tool table
// format, or none. Without a table every tool number exists with length 0 and diameter 0, so
// that G43 leaves Z as the program writes it and cutter radius compensation draws the
// programmed path. A table's numbers are in the units the program is in where it uses them
// (G20 or G21 when G43 or G41/G42 takes them), unless the table says its unit.
//
//   ParseToolTable("T1 P1 Z12.979 D6 ;end mill\nT3 P3 Z-2.5 D0.5\n", "mill.tbl")
//     -> a table "mill.tbl" of T1 (length 12.979, diameter 6) and T3 (length -2.5,
//        diameter 0.5); Find(1, 1) gives T1 in mm, Find(1, 25.4) its numbers as inches,
//        Find(2, 1) nothing
//   ParseToolTable("T1 P1 Z1 R4\n", "mill.tbl") -> "mill.tbl 第 1 行：不认识 R4"
//   ToolTable{}.Find(7, 1) -> T7, length 0, diameter 0
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gcode {

// A tool of the tool table: its length and diameter, and for a lathe tool its orientation
// (1 to 8; 0 or 9 for a tool whose controlled point is its centre).
struct Tool {
    int number = 0;
    double length = 0;
    double diameter = 0;
    int orientation = 0;
};

class ToolTable {
  public:
    // No table: every tool number exists with length 0 and diameter 0.
    ToolTable() = default;
    // `millimetresPerUnit` is the unit of the tools' numbers; 0 for the program's units.
    ToolTable(std::string name, std::vector<Tool> tools, double millimetresPerUnit = 0)
        : name_(std::move(name)),
          tools_(std::move(tools)),
          millimetresPerUnit_(millimetresPerUnit),
          given_(true) {}

    bool Given() const { return given_; }
    // As the operator named it (its file); empty when none was given.
    const std::string& Name() const { return name_; }
    // Tool `number` with its length and diameter in mm, for a program whose units are
    // `programMillimetresPerUnit` where it asks; none when a given table lacks it.
    std::optional<Tool> Find(int number, double programMillimetresPerUnit) const;

  private:
    std::string name_;
    std::vector<Tool> tools_;
    double millimetresPerUnit_ = 0;
    bool given_ = false;
};

// Reads a tool table file's text, named `name`: a tool a line, "T" its number, "Z" its length,
// "D" its diameter, "Q" a lathe tool's orientation; "P" (its pocket), the other axes' offsets
// and the angles are taken and left; ";" begins a comment. A later line of the same number
// replaces an earlier one. Gives the table, or the first line it cannot read, worded for the
// operator: a word it does not know, a number it cannot read, a line without T.
std::variant<ToolTable, std::string> ParseToolTable(std::string_view text, std::string name,
                                                    double millimetresPerUnit = 0);

}  // namespace gcode
