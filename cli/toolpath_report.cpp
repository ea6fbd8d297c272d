/*
 * Builds the --inspect report. It measures the moves for the machine and adds the tool notes, then
 * appends the figure lines, one problem-count line and one line per problem.
 */
#include "cli/toolpath_report.h"

#include "gcode/figures/figure_lines.h"
#include "gcode/figures/toolpath_figures.h"

namespace cli {

std::string ToolpathReport(const gcode::Toolpath& toolpath, const gcode::Machine& machine,
                           const gcode::ToolTable& tools) {
    gcode::ToolpathFigures figures = gcode::MeasureToolpath(toolpath.moves, machine);
    gcode::NoteTools(figures, toolpath, tools);
    std::string report;
    for (const gcode::FigureLine& line : gcode::FigureLines(figures)) {
        report += line.Joined() + "\n";
    }
    // The count line is written even when there are no problems.
    report += gcode::ProblemsLine(toolpath.problems.size()) + "\n";
    for (const gcode::Problem& problem : toolpath.problems) {
        report += "第 " + std::to_string(problem.line) + " 行：" + problem.message + "\n";
    }
    return report;
}

}  // namespace cli
