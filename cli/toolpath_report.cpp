#include "cli/toolpath_report.h"

#include <cmath>

#include "gcode/numeric_text.h"
#include "gcode/toolpath_figures.h"

namespace cli {

namespace {

// The value rounded to `decimals` places, in the program's own number form.
std::string Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return gcode::NumberToText(std::round(value * scale) / scale);
}

std::string Millimetres(double value) {
    return Rounded(value, 3);
}

}  // namespace

std::string ToolpathReport(const gcode::Toolpath& toolpath) {
    const gcode::ToolpathFigures figures = gcode::MeasureToolpath(toolpath.moves);
    std::string report = "下刀次数：" + std::to_string(figures.plunges) + "\n";
    report += "最深Z：" + (figures.deepestZ ? Millimetres(*figures.deepestZ) : "无") + "\n";
    if (figures.bounds) {
        const gcode::Box& box = *figures.bounds;
        report += "范围：X " + Millimetres(box.min.x) + " 至 " + Millimetres(box.max.x) + "，Y " +
                  Millimetres(box.min.y) + " 至 " + Millimetres(box.max.y) + "，Z " +
                  Millimetres(box.min.z) + " 至 " + Millimetres(box.max.z) + "\n";
    } else {
        report += "范围：无\n";
    }
    report += "进给长度：" + Millimetres(figures.feedLength) + " 毫米\n";
    report += "快移长度：" + Millimetres(figures.rapidLength) + " 毫米\n";
    report += "加工时间：" + Rounded(figures.machiningMinutes, 2) + " 分钟\n";
    if (figures.rotaryMoves > 0) {
        report += "旋转轴 A B C：" + std::to_string(figures.rotaryMoves) +
                  " 次移动带旋转，范围和长度只算 X Y Z\n";
    }
    if (toolpath.problems.empty()) {
        report += "问题：无\n";
    } else {
        report += "问题：" + std::to_string(toolpath.problems.size()) + " 个\n";
        for (const gcode::Problem& problem : toolpath.problems) {
            report += "第 " + std::to_string(problem.line) + " 行：" + problem.message + "\n";
        }
    }
    return report;
}

}  // namespace cli
