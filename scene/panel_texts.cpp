#include "scene/panel_texts.h"

#include "gcode/figure_lines.h"

namespace scene {

std::vector<std::string> PanelFigureLines(const ToolpathScene& scene) {
    std::vector<std::string> lines;
    for (const gcode::FigureLine& line : gcode::FigureLines(scene.figures)) {
        lines.push_back(line.Text());
    }
    gcode::FigureLine part{gcode::kPartLabel, "无", {}};
    if (scene.part) {
        part.value = gcode::LengthText(scene.part->bounds.Width()) + " × " +
                     gcode::LengthText(scene.part->bounds.Height());
        part.unit = gcode::kMillimetreUnit;
    }
    lines.push_back(part.Text());
    return lines;
}

std::string ProblemsHeading(std::size_t problems) {
    std::string heading = gcode::ProblemsLine(problems);
    if (problems > 0) heading += "，点一下跳到那一行";
    return heading;
}

std::string ProblemItem(std::size_t line, std::string_view message) {
    return "第 " + std::to_string(line) + " 行：" + std::string(message);
}

std::string MoreProblems(std::size_t more) {
    return "……另有 " + std::to_string(more) + " 处";
}

std::string PreviewTitle(std::string_view fileName) {
    std::string title = "刀路预览";
    if (!fileName.empty()) title.append(" - ").append(fileName);
    return title;
}

}  // namespace scene
