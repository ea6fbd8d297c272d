// The figures of a toolpath as an operator reads them, worded in this one place for every
// place that shows them: the preview's panel and drawing, the --inspect report and the manual.
// Each figure is a line "label：value unit"; lengths are rounded to 0.001 mm, the time at the
// programmed feed rates to 0.01 minutes, and the times as the machine runs the program to 0.1 s
// with hours and minutes where they are not zero; the last lines name the machine and the tool
// table. Pure.
//
// For the 100 × 60 rectangle milled with a 6 mm tool in two passes of 0.5 mm at F200, square
// corners, FigureLines(MeasureToolpath(moves)) reads
//   下刀次数：2
//   最深 Z：-1 mm
//   X 范围：0 至 106 mm
//   Y 范围：0 至 66 mm
//   Z 范围：-1 至 15 mm
//   进给长度：694 mm
//   快移长度：21 mm
//   进给时间：3.47 分钟
//   快移时间：0.6 秒
//   加工时间：3 分 28.8 秒
//   机床：默认（快移 5000 mm/min，加速度 500 mm/s²）
//   刀具表：未给出（刀长、刀径都按 0）
// and ProblemsLine(0) "问题：无", ProblemsLine(2) "问题：2 个". Read with a tool table, its line
// names it ("刀具表：mill.tbl"). Where cutter radius compensation was drawn with a diameter of
// 0 a line says where ("刀具半径补偿按直径 0 画出：第 5、9 行", beyond three lines "第 5、9、12
// 行等 7 处"); a program whose moves also turn a rotary axis gets a last line "旋转轴 A B C 未画
// 出：3 次移动".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/figures/toolpath_figures.h"

namespace gcode {

inline constexpr std::string_view kMillimetreUnit = "mm";
inline constexpr std::string_view kMinuteUnit = "分钟";
inline constexpr std::string_view kSecondUnit = "秒";
// What the preview's dimension lines measure: the part the tool leaves, and the ground the
// tool centre covers.
inline constexpr std::string_view kPartLabel = "零件";
inline constexpr std::string_view kToolCentreLabel = "刀心";

struct FigureLine {
    std::string_view label;
    std::string value;      // "无" where the program has no such figure
    std::string_view unit;  // empty for a count or a missing figure

    std::string Joined() const;  // "label：value unit"
};

std::vector<FigureLine> FigureLines(const ToolpathFigures& figures);
std::string ProblemsLine(std::size_t problems);

// Seconds rounded to 0.1, with hours and minutes where they are not zero:
//   DurationText(6573.24) -> "1 小时 49 分 33.2", DurationText(15.96) -> "16.0",
//   DurationText(3600.04) -> "1 小时 0.0", DurationText(59.96) -> "1 分 0.0"
std::string DurationText(double seconds);

// A length in mm rounded to 0.001, in the program's number form and never "-0":
//   LengthText(3.4700001) -> "3.47", LengthText(106) -> "106", LengthText(-0.0001) -> "0"
std::string LengthText(double millimetres);

}  // namespace gcode
