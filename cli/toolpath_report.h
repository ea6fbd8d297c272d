// The report --inspect prints for a G-code program: the figures an operator checks before the
// file goes to the machine, then every problem with its line number. UTF-8, one item a line.
// Pure. The figures are FigureLines, worded as everywhere else, the times for `machine`, and
// the tool table named as `tools` names it.
//
// For the 100 x 60 program with a 6 mm tool, two passes of 0.5 mm, square corners:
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
//   问题：无
// and for "G01 X10 F100\nG02 X30 R5\nM30" the last lines
//   问题：1 个
//   第 2 行：圆弧半径 5 到不了终点
#pragma once

#include <string>

#include "gcode/reader/toolpath.h"
#include "gcode/timing/machine.h"

namespace cli {

std::string ToolpathReport(const gcode::Toolpath& toolpath, const gcode::Machine& machine,
                           const gcode::ToolTable& tools);

}  // namespace cli
