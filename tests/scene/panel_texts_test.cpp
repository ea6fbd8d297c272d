// The preview panel's words, as its header gives them.
#include "scene/panel_texts.h"

#include <gtest/gtest.h>

#include <optional>

#include "gcode/toolpath.h"
#include "testing/reference_programs.h"

namespace {

std::vector<std::string> FiguresOf(const char* program, std::optional<double> toolDiameter) {
    return scene::PanelFigureLines(
        scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, toolDiameter));
}

TEST(PanelTexts, FiguresEndWithThePartsSize) {
    const std::vector<std::string> withTool = FiguresOf(kSquareReferenceProgram, 6.0);
    ASSERT_EQ(withTool.size(), 9u);
    EXPECT_EQ(withTool.front(), "下刀次数：2");
    EXPECT_EQ(withTool.back(), "零件：100 × 60 mm");
    EXPECT_EQ(FiguresOf(kArcReferenceProgram, 6.0).back(), "零件：100 × 60 mm");
    EXPECT_EQ(FiguresOf(kSquareReferenceProgram, std::nullopt).back(), "零件：无");
}

TEST(PanelTexts, ProblemList) {
    EXPECT_EQ(scene::ProblemsHeading(0), "问题：无");
    EXPECT_EQ(scene::ProblemsHeading(2), "问题：2 个，点一下跳到那一行");
    EXPECT_EQ(scene::ProblemItem(3, "缺少 F"), "第 3 行：缺少 F");
    EXPECT_EQ(scene::MoreProblems(12), "……另有 12 处");
}

TEST(PanelTexts, TheTitleNamesTheOpenFile) {
    EXPECT_EQ(scene::PreviewTitle("part.nc"), "刀路预览 - part.nc");
    EXPECT_EQ(scene::PreviewTitle("零件.ngc"), "刀路预览 - 零件.ngc");
    EXPECT_EQ(scene::PreviewTitle(""), "刀路预览");
}

}  // namespace
