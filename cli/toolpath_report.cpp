#include "cli/toolpath_report.h"

#include "gcode/figures/figure_lines.h"
#include "gcode/figures/toolpath_figures.h"

namespace cli {

std::string ToolpathReport(const gcode::Toolpath& toolpath, const gcode::Machine& machine) {
    std::string report;
    for (const gcode::FigureLine& line :
         gcode::FigureLines(gcode::MeasureToolpath(toolpath.moves, machine))) {
        report += line.Joined() + "\n";
    }
    report += gcode::ProblemsLine(toolpath.problems.size()) + "\n";
    for (const gcode::Problem& problem : toolpath.problems) {
        report += "第 " + std::to_string(problem.line) + " 行：" + problem.message + "\n";
    }
    return report;
}

}  // namespace cli
