/*
 * Turns measured toolpath figures into labelled text lines, each a label, a value and an optional
 * unit joined as "label：value unit". FigureLines emits them in a fixed order, writing kNone for a
 * figure the program lacks. It adds the compensation and rotary-axis lines only when there is
 * something to report, and ProblemsLine uses the same joining. Lengths, minutes and durations are
 * rounded through the helpers here.
 */
#include "gcode/figures/figure_lines.h"

#include <algorithm>
#include <cmath>

#include "gcode/text/numeric_text.h"

namespace gcode {

namespace {

constexpr std::string_view kNone = "无";

std::string Rounded(double value, int decimals) {
    // Rounds to `decimals` places before formatting: Rounded(3.4700001, 3) scales to 3470.0001,
    // rounds to 3470 and gives 3.47.
    const double scale = std::pow(10.0, decimals);
    return NumberToText(std::round(value * scale) / scale);
}

// What the tools were without a table.
constexpr std::string_view kNoToolTable = "未给出（刀长、刀径都按 0）";

// "第 5 行", "第 5、9、12 行", beyond three "第 5、9、12 行等 7 处".
std::string LineNumbersText(const std::vector<std::size_t>& lines) {
    constexpr std::size_t kShown = 3;
    std::string text = "第 ";
    for (std::size_t i = 0; i < std::min(lines.size(), kShown); ++i) {
        if (i > 0) text += "、";
        text += std::to_string(lines[i]);
    }
    text += " 行";
    // The count after 等 is the total number of lines, not how many were left out.
    if (lines.size() > kShown) text += "等 " + std::to_string(lines.size()) + " 处";
    return text;
}

std::string Range(double low, double high) {
    return LengthText(low) + " 至 " + LengthText(high);
}

}  // namespace

std::string FigureLine::Joined() const {
    std::string text = std::string(label) + "：" + value;
    // The space and unit are added only for a non-empty unit, so counts and missing figures end at
    // the value.
    if (!unit.empty()) text += " " + std::string(unit);
    return text;
}

std::vector<FigureLine> FigureLines(const ToolpathFigures& figures) {
    std::vector<FigureLine> lines;
    lines.push_back({"下刀次数", std::to_string(figures.plunges), {}});
    if (figures.deepestZ) {
        lines.push_back({"最深 Z", LengthText(*figures.deepestZ), kMillimetreUnit});
    } else {
        lines.push_back({"最深 Z", std::string(kNone), {}});
    }
    const std::string_view axes[] = {"X 范围", "Y 范围", "Z 范围"};
    // Without bounds, each axis still gets its own line with kNone and no unit. With bounds, from
    // and to pick the axis by index: 0 is X, 1 is Y, 2 is Z.
    for (int axis = 0; axis < 3; ++axis) {
        if (!figures.bounds) {
            lines.push_back({axes[axis], std::string(kNone), {}});
            continue;
        }
        const Point& low = figures.bounds->min;
        const Point& high = figures.bounds->max;
        const double from[] = {low.x, low.y, low.z};
        const double to[] = {high.x, high.y, high.z};
        lines.push_back({axes[axis], Range(from[axis], to[axis]), kMillimetreUnit});
    }
    lines.push_back({"进给长度", LengthText(figures.feedLength), kMillimetreUnit});
    lines.push_back({"快移长度", LengthText(figures.rapidLength), kMillimetreUnit});
    // The time at programmed rates is given in minutes to 0.01; the two machine times go through
    // DurationText in seconds.
    lines.push_back({"进给时间", Rounded(figures.machiningMinutes, 2), kMinuteUnit});
    lines.push_back({"快移时间", DurationText(figures.rapidSeconds), kSecondUnit});
    lines.push_back({"加工时间", DurationText(figures.cycleSeconds), kSecondUnit});
    lines.push_back({"机床", figures.machine, {}});
    lines.push_back(
        {"刀具表", figures.toolTable.empty() ? std::string(kNoToolTable) : figures.toolTable, {}});
    if (!figures.compensationWithoutDiameter.empty()) {
        lines.push_back({"刀具半径补偿按直径 0 画出",
                         LineNumbersText(figures.compensationWithoutDiameter),
                         {}});
    }
    // Only X Y Z are drawn and measured; say how many moves also turn a rotary axis.
    if (figures.rotaryMoves > 0) {
        lines.push_back({"旋转轴 A B C 未画出", std::to_string(figures.rotaryMoves), "次移动"});
    }
    return lines;
}

std::string ProblemsLine(std::size_t problems) {
    // Zero gives kNone with an empty unit, so nothing trails the value.
    return FigureLine{"问题", problems == 0 ? std::string(kNone) : std::to_string(problems),
                      problems == 0 ? std::string_view() : std::string_view("个")}
        .Joined();
}

std::string DurationText(double seconds) {
    // Negative seconds count as 0. Rounding once to whole tenths lets a carry reach the minutes
    // and hours: 125.04 s is 1250 tenths, which is 2 minutes with 50 tenths left, so "2 分 5.0".
    const auto tenths = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 10));
    // Hours are not wrapped, and the seconds are not zero-padded.
    const long long hours = tenths / 36000;
    const long long minutes = tenths / 600 % 60;
    std::string text;
    if (hours > 0) text += std::to_string(hours) + " 小时 ";
    if (minutes > 0) text += std::to_string(minutes) + " 分 ";
    return text + std::to_string(tenths % 600 / 10) + "." + std::to_string(tenths % 10);
}

std::string LengthText(double millimetres) {
    return Rounded(millimetres, 3);
}

}  // namespace gcode
