// The preview panel's words, as its header gives them.
#include "scene/panel_texts.h"

#include <gtest/gtest.h>

#include <optional>

#include "gcode/reader/toolpath.h"
#include "testing/reference_programs.h"

namespace {

// Reads the program, builds its scene with the given tool diameter, and returns the panel's figure
// lines; std::nullopt means no tool diameter is given to the scene.
std::vector<std::string> FiguresOf(const char* program, std::optional<double> toolDiameter) {
    return scene::PanelFigureLines(
        scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, toolDiameter));
}

TEST(PanelTexts, FiguresEndWithThePartsSize) {
    const std::vector<std::string> withTool = FiguresOf(kSquareReferenceProgram, 6.0);
    // The square reference program with a 6 mm tool gives 13 lines: the plunge count ("下刀次数")
    // comes first and the part's size last.
    ASSERT_EQ(withTool.size(), 13u);
    EXPECT_EQ(withTool.front(), "下刀次数：2");
    EXPECT_EQ(withTool.back(), "零件：100 × 60 mm");
    // The arc reference program's corner arcs leave a part of the same 100 × 60 mm.
    EXPECT_EQ(FiguresOf(kArcReferenceProgram, 6.0).back(), "零件：100 × 60 mm");
    // With no tool diameter, the part line reads "无" instead of a size.
    EXPECT_EQ(FiguresOf(kSquareReferenceProgram, std::nullopt).back(), "零件：无");
}

TEST(PanelTexts, ProblemList) {
    EXPECT_EQ(scene::ProblemsHeading(0), "问题：无");
    EXPECT_EQ(scene::ProblemsHeading(2), "问题：2 个，点一下跳到那一行");
    EXPECT_EQ(scene::ProblemItem(3, "缺少 F"), "第 3 行：缺少 F");
    EXPECT_EQ(scene::MoreProblems(12), "……另有 12 处");
}

TEST(PanelTexts, AMoveIsDescribedWithTheModesThatChangeItsMeaning) {
    const gcode::Toolpath path = gcode::ReadToolpath(
        "G21 G90 G17 G54 F200\nT1 M6\nG0 X10 Y0 Z5\nG1 Z-0.5\nG91 G20 G55 G2 X1 I0.5\n"
        "G4 P0.5\nM30\n");
    // The streamed message is built only when the assertion fails, so problems[0] is read only
    // when a problem exists.
    ASSERT_TRUE(path.problems.empty()) << path.problems[0].message;
    ASSERT_EQ(path.moves.size(), 4u);
    const std::string expected[] = {
        "第 3 行：快移 至 X10 Y0 Z5 mm | G90 G21 G17 G54 T1 G40",
        "第 4 行：直线 至 X10 Y0 Z-0.5 mm，F200 mm/分钟 | G90 G21 G17 G54 T1 G40",
        "第 5 行：顺时针圆弧 至 X35.4 Y0 Z-0.5 mm，F200 mm/分钟 | G91 G20 G17 G55 T1 G40",
        "第 6 行：暂停 0.5 秒 | G91 G20 G17 G55 T1 G40",
    };
    for (std::size_t i = 0; i < path.moves.size(); ++i) {
        EXPECT_EQ(scene::DescribeMove(path.moves[i], gcode::ModesOfMove(path, i)), expected[i]);
    }
}

TEST(PanelTexts, ReadingProgress) {
    // Here 2,500 of 10,000 gives 25%. A total of zero gives no percentage, and the true third
    // field switches the text to drawing.
    EXPECT_EQ(scene::ReadingProgressText({2500, 10000, false}), "正在读取程序：25%");
    EXPECT_EQ(scene::ReadingProgressText({0, 0, false}), "正在读取程序……");
    EXPECT_EQ(scene::ReadingProgressText({10000, 10000, true}), "正在画图……");
}

TEST(PanelTexts, TheTitleNamesTheOpenFile) {
    EXPECT_EQ(scene::PreviewTitle("part.nc"), "刀路预览 - part.nc");
    EXPECT_EQ(scene::PreviewTitle("零件.ngc"), "刀路预览 - 零件.ngc");
    // An empty file name leaves the title without the " - " separator.
    EXPECT_EQ(scene::PreviewTitle(""), "刀路预览");
}

}  // namespace
