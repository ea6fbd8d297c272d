// The words of the preview's panel around its pictures: the hint where there is nothing to
// draw, the figures with the part's size, and the problem list. Written here once for every
// window that shows the preview. Pure; UTF-8.
//
//   PanelFigureLines(scene of the 100 × 60 program of two passes, tool 6)
//     -> the eight lines of gcode::FigureLines, then "零件：100 × 60 mm" ("零件：无" without a
//     part)
//   ProblemsHeading(0) -> "问题：无"        ProblemsHeading(2) -> "问题：2 个，点一下跳到那一行"
//   ProblemItem(3, "缺少 F") -> "第 3 行：缺少 F"
//   MoreProblems(12) -> "……另有 12 处"
//   PreviewTitle("part.nc") -> "刀路预览 - part.nc"     PreviewTitle("") -> "刀路预览"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scene/toolpath_scene.h"

namespace scene {

inline constexpr std::string_view kEmptyProgramHint = "G代码框是空的：生成程序后，这里画出刀路。";
inline constexpr std::string_view kNoMovesHint = "程序里没有刀具移动。";

std::vector<std::string> PanelFigureLines(const ToolpathScene& scene);
std::string ProblemsHeading(std::size_t problems);
std::string ProblemItem(std::size_t line, std::string_view message);
std::string MoreProblems(std::size_t more);
// The preview window's title, naming the file whose program it shows (UTF-8), if any.
std::string PreviewTitle(std::string_view fileName);

}  // namespace scene
