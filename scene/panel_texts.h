// The words of the preview's panel around its pictures: the hint where there is nothing to
// draw, the figures with the part's size, and the problem list. Written here once for every
// window that shows the preview. Pure; UTF-8.
//
//   PanelFigureLines(scene of the 100 × 60 program of two passes, tool 6)
//     -> the lines of gcode::FigureLines, then "零件：100 × 60 mm" ("零件：无" without a
//     part)
//   ProblemsHeading(0) -> "问题：无"        ProblemsHeading(2) -> "问题：2 个，点一下跳到那一行"
//   ProblemItem(3, "缺少 F") -> "第 3 行：缺少 F"
//   MoreProblems(12) -> "……另有 12 处"
//   PreviewTitle("part.nc") -> "刀路预览 - part.nc"     PreviewTitle("") -> "刀路预览"
//   DescribeMove(the feed of line 12 to X10 Y0 Z-0.5 at F200, in G90 G21 G17 G54 with T1, G40)
//     -> "第 12 行：直线 至 X10 Y0 Z-0.5 mm，F200 mm/分钟 | G90 G21 G17 G54 T1 G40"
//   ReadingProgressText({2500, 10000, false}) -> "正在读取程序：25%"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/geometry/move.h"
#include "gcode/reader/toolpath.h"
#include "scene/background_reader.h"
#include "scene/toolpath_scene.h"

namespace scene {

inline constexpr std::string_view kEmptyProgramHint = "G代码框是空的：生成程序后，这里画出刀路。";
inline constexpr std::string_view kNoMovesHint = "程序里没有刀具移动。";
// Under the pictures while no move is chosen.
inline constexpr std::string_view kMoveHint = "点一下刀路，或用 ← → Home End 逐段查看。";

// The tool table the preview reads with, chosen once and remembered: the button and its two
// entries, the file dialog's title and filter, and what is said where the remembered table
// cannot be read (then the preview reads without one).
inline constexpr std::string_view kToolTableButton = "刀具表…";
inline constexpr std::string_view kChooseToolTable = "选择刀具表文件…";
inline constexpr std::string_view kNoToolTable = "不用刀具表（刀长、刀径都按 0）";
inline constexpr std::string_view kToolTableFilter = "LinuxCNC 刀具表 (*.tbl);;所有文件 (*)";
inline constexpr std::string_view kToolTableUnread = "刀具表用不了，按没有刀具表画：";

std::vector<std::string> PanelFigureLines(const ToolpathScene& scene);
std::string ProblemsHeading(std::size_t problems);
std::string ProblemItem(std::size_t line, std::string_view message);
std::string MoreProblems(std::size_t more);
// The line under the picture that says a move: its line, kind, end and feed (mm, mm/min,
// whatever the units the program is written in), then the modes that change what its numbers
// mean. A rapid has no feed; a dwell says its seconds.
std::string DescribeMove(const gcode::Move& move, const gcode::MoveModes& modes);

// What the preview says while a reading is under way.
std::string ReadingProgressText(const ReadingProgress& progress);

// The preview window's title, naming the file whose program it shows (UTF-8), if any.
std::string PreviewTitle(std::string_view fileName);

}  // namespace scene
