/*
 * Turns scene and reading state into the panel's UTF-8 Chinese strings. Each function stands alone
 * and builds a fresh string by concatenation, with lengths written by `gcode::LengthText` and
 * counts by `std::to_string`.
 */
#include "scene/panel_texts.h"

#include <algorithm>
#include <iterator>

#include "gcode/figures/figure_lines.h"

namespace scene {

std::vector<std::string> PanelFigureLines(const ToolpathScene& scene) {
    std::vector<std::string> lines;
    for (const gcode::FigureLine& line : gcode::FigureLines(scene.figures)) {
        lines.push_back(line.Joined());
    }
    // The part line defaults to the label with "无" and no unit; with a part, it shows the width ×
    // height of the part's bounds in millimetres.
    gcode::FigureLine part{gcode::kPartLabel, "无", {}};
    if (scene.part) {
        part.value = gcode::LengthText(scene.part->bounds.Width()) + " × " +
                     gcode::LengthText(scene.part->bounds.Height());
        part.unit = gcode::kMillimetreUnit;
    }
    lines.push_back(part.Joined());
    return lines;
}

std::string ProblemsHeading(std::size_t problems) {
    std::string heading = gcode::ProblemsLine(problems);
    // The click hint is added only when there is at least one problem.
    if (problems > 0) heading += "，点一下跳到那一行";
    return heading;
}

std::string ProblemItem(std::size_t line, std::string_view message) {
    return "第 " + std::to_string(line) + " 行：" + std::string(message);
}

std::string MoreProblems(std::size_t more) {
    return "……另有 " + std::to_string(more) + " 处";
}

std::string DescribeMove(const gcode::Move& move, const gcode::MoveModes& modes) {
    using gcode::LengthText;
    // These tables are indexed by each enum's underlying value, so each table's order has to
    // follow its enum's order.
    static constexpr std::string_view kKinds[] = {"快移", "直线", "顺时针圆弧", "逆时针圆弧",
                                                  "暂停"};
    static constexpr std::string_view kPlanes[] = {"G17", "G18", "G19"};
    static constexpr std::string_view kOffsets[] = {"G54", "G55",   "G56",   "G57",  "G58",
                                                    "G59", "G59.1", "G59.2", "G59.3"};
    static constexpr std::string_view kCompensations[] = {"G40", "G41", "G42"};
    std::string text = "第 " + std::to_string(move.line) + " 行：";
    text += kKinds[static_cast<std::size_t>(move.kind)];
    if (move.kind == gcode::MoveKind::Dwell) {
        // A dwell gives its seconds and no end point or feed.
        text += " " + LengthText(move.seconds) + " 秒";
    } else {
        text += " 至 X" + LengthText(move.end.x) + " Y" + LengthText(move.end.y) + " Z" +
                LengthText(move.end.z) + " mm";
        if (move.kind != gcode::MoveKind::Rapid) {
            text += "，F" + LengthText(move.feedRate) + " mm/分钟";
        }
    }
    text += " | ";
    text += modes.incremental ? "G91" : "G90";
    text += modes.inches ? " G20 " : " G21 ";
    text += kPlanes[static_cast<std::size_t>(modes.plane)];
    text += " ";
    // A work offset past the table is held to its last entry rather than read beyond it.
    text += kOffsets[std::min<std::size_t>(modes.workOffset, std::size(kOffsets) - 1)];
    text += " T" + std::to_string(modes.tool) + " ";
    text += kCompensations[static_cast<std::size_t>(modes.compensation)];
    return text;
}

std::string ReadingProgressText(const ReadingProgress& progress) {
    if (progress.drawing) return "正在画图……";
    if (progress.lines == 0) return "正在读取程序……";
    // Integer division truncates the percentage: 2500 × 100 / 10000 gives 25. The check above
    // keeps `lines` nonzero here.
    return "正在读取程序：" + std::to_string(progress.linesRead * 100 / progress.lines) + "%";
}

std::string PreviewTitle(std::string_view fileName) {
    std::string title = "刀路预览";
    // An empty file name leaves the bare title.
    if (!fileName.empty()) title.append(" - ").append(fileName);
    return title;
}

}  // namespace scene
