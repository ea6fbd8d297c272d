// The tool table: LinuxCNC's file format read into tools, and what a reading makes of a table
// or of none.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "gcode/figures/figure_lines.h"
#include "gcode/figures/toolpath_figures.h"
#include "gcode/reader/tool.h"
#include "gcode/reader/toolpath.h"

namespace gcode {
namespace {

ToolTable Parsed(std::string_view text, double millimetresPerUnit = 0) {
    auto table = ParseToolTable(text, "mill.tbl", millimetresPerUnit);
    if (const auto* problem = std::get_if<std::string>(&table)) ADD_FAILURE() << *problem;
    return std::get_if<ToolTable>(&table) != nullptr ? std::get<ToolTable>(table) : ToolTable{};
}

TEST(ToolTable, ContractExample) {
    const ToolTable table = Parsed("T1 P1 Z12.979 D6 ;end mill\nT3 P3 Z-2.5 D0.5\n");
    EXPECT_TRUE(table.Given());
    EXPECT_EQ(table.Name(), "mill.tbl");
    const auto t1 = table.Find(1, 1);
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->length, 12.979);
    EXPECT_EQ(t1->diameter, 6);
    EXPECT_DOUBLE_EQ(table.Find(1, 25.4)->length, 12.979 * 25.4);
    EXPECT_EQ(table.Find(3, 1)->length, -2.5);
    EXPECT_FALSE(table.Find(2, 1));
    EXPECT_TRUE(table.Find(0, 1));  // no tool: always there, of no size
    EXPECT_EQ(table.Find(0, 1)->length, 0);

    const ToolTable none;
    EXPECT_FALSE(none.Given());
    const auto any = none.Find(7, 25.4);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->number, 7);
    EXPECT_EQ(any->length, 0);
    EXPECT_EQ(any->diameter, 0);
}

// What LinuxCNC's tables hold besides T, Z and D is taken and left; a table of a fixed unit
// gives every program the same mm; a later line of a number replaces an earlier one.
TEST(ToolTable, ReadsTheControllersFormat) {
    const ToolTable table = Parsed(
        "; tools of the mill\r\n"
        "T1 P1 X0.1 Y-0.2 Z1 A0 B0 C0 U0 V0 W0 D0.25 I10 J20 Q0 ;flat\r\n"
        "   \r\n"
        "t4\tp4 z+0.5 d.125 q3\n"
        "T1 P7 Z2 D0.5",
        25.4);
    EXPECT_DOUBLE_EQ(table.Find(1, 1)->length, 50.8);
    EXPECT_DOUBLE_EQ(table.Find(1, 1)->diameter, 12.7);
    EXPECT_DOUBLE_EQ(table.Find(4, 1)->length, 12.7);
    EXPECT_DOUBLE_EQ(table.Find(4, 1)->diameter, 3.175);
    EXPECT_EQ(table.Find(4, 1)->orientation, 3);
    EXPECT_DOUBLE_EQ(Parsed("", 0).Find(1, 1).has_value(), false);
}

TEST(ToolTable, NamesTheFirstLineItCannotRead) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"T1 P1 Z1 R4\n", "mill.tbl 第 1 行：不认识 R4"},
        {"T1 P1\nT2 Z1.2.3\n", "mill.tbl 第 2 行：读不懂 Z1.2.3"},
        {"T1 Z\n", "mill.tbl 第 1 行：读不懂 Z"},
        {"T1 Z1e400\n", "mill.tbl 第 1 行：读不懂 Z1e400"},
        {"\n\nP3 Z1 D2\n", "mill.tbl 第 3 行：没有刀号 T"},
        {"T1.5 Z1\n", "mill.tbl 第 1 行：刀号要是正整数：T1.5"},
        {"T-2 Z1\n", "mill.tbl 第 1 行：刀号要是正整数：T-2"},
        {"T1 Z1 D2 (comment)\n", "mill.tbl 第 1 行：不认识 (comment)"},
    };
    for (const auto& c : cases) {
        const auto table = ParseToolTable(c.text, "mill.tbl");
        const auto* problem = std::get_if<std::string>(&table);
        ASSERT_NE(problem, nullptr) << c.text;
        EXPECT_EQ(*problem, c.problem);
    }
}

// Without a table every tool is there, 0 long and 0 across: G43 leaves Z as written, T9 is no
// problem, and compensation draws the programmed path, which the figures say. With a table, its
// numbers count in the units the program is in where G43 and G41 take them.
TEST(ToolTable, WhatAReadingMakesOfIt) {
    const std::string program =
        "G21 T9 M6 G43\nG0 Z10\nG41 D9\nG1 X10 F100\nG1 Y10\nG40\nG1 Y20\nG42\nG1 X0\nG40\nM30\n";
    const Toolpath none = ReadToolpath(program);
    ASSERT_TRUE(none.problems.empty()) << none.problems[0].message;
    EXPECT_EQ(none.moves[0].end.z, 10);
    EXPECT_EQ(none.moves[1].end.x, 10);
    EXPECT_EQ(none.moves[1].end.y, 0);
    EXPECT_EQ(none.compensationWithoutDiameter, (std::vector<std::size_t>{3, 8}));

    const ToolTable table = Parsed("T9 P1 Z5 D4\n");
    const Toolpath metric = ReadToolpath(program, table);
    ASSERT_TRUE(metric.problems.empty()) << metric.problems[0].message;
    EXPECT_EQ(metric.compensationWithoutDiameter, std::vector<std::size_t>{});
    EXPECT_DOUBLE_EQ(metric.moves[1].end.y, 2);  // G41 keeps the tool 2 mm to the left
    // The tool's tip is its length below where its base was.
    const Toolpath mm = ReadToolpath("G21 T9 M6\nG43\nG0 Z10\nM30\n", table);
    EXPECT_EQ(mm.moves[0].start.z, -5);
    const Toolpath inches = ReadToolpath("G20 T9 M6\nG43\nG0 Z1\nM30\n", table);
    EXPECT_DOUBLE_EQ(inches.moves[0].start.z, -127);
    // A tool the table lacks, by T, H or D.
    for (const char* line : {"T8 M6", "G43 H7", "G41 D8"}) {
        const Toolpath missing = ReadToolpath("G21\n" + std::string(line) + "\nM30\n", table);
        ASSERT_EQ(missing.problems.size(), 1u) << line;
        EXPECT_EQ(missing.problems[0].line, 2u) << line;
        EXPECT_EQ(missing.problems[0].kind, ProblemKind::ToolNotInTable) << line;
    }

    ToolpathFigures figures = MeasureToolpath(none.moves);
    NoteTools(figures, none, ToolTable{});
    std::string lines;
    for (const FigureLine& line : FigureLines(figures)) lines += line.Joined() + "\n";
    EXPECT_TRUE(
        lines.ends_with("刀具表：未给出（刀长、刀径都按 0）\n"
                        "刀具半径补偿按直径 0 画出：第 3、8 行\n"))
        << lines;
    NoteTools(figures, metric, table);
    figures.compensationWithoutDiameter = {4, 8, 12, 16, 20};
    lines.clear();
    for (const FigureLine& line : FigureLines(figures)) lines += line.Joined() + "\n";
    EXPECT_TRUE(
        lines.ends_with("刀具表：mill.tbl\n刀具半径补偿按直径 0 画出：第 4、8、12 行等 5 处\n"))
        << lines;
}

}  // namespace
}  // namespace gcode
