/*
 * Builds the side view and the legend as pictures. SideViewPicture scales the profile's x by its
 * last point's x across the width and its depth between the deepest cut and a ceiling a quarter of
 * the depth span above the top. It labels both depths, dashes Z0 when it lies in range, lays the
 * pace band under the profile through AddPaceBand, and thins the mapped points with ColumnEnvelope
 * before joining them with Polyline. LegendPicture puts a depth gradient bar on the first row and
 * five swatches with their texts on the second.
 */
#include "scene/side_view.h"

#include <algorithm>
#include <cmath>

#include "gcode/figures/figure_lines.h"

namespace scene {

namespace {

// Depth labels are anchored Right at this x, so their text ends here; the profile starts kEdge
// further right.
constexpr double kLabelColumn = 56;  // pixels for the depth labels
constexpr double kEdge = 8;
constexpr double kPaceBand = 8;  // the band of the pace along the bottom, and its gap above
constexpr double kPaceGap = 4;

// Points reduced to at most four per pixel column (the first, the lowest, the highest and the
// last, in the order they come), which draws the same picture as all of them.
std::vector<Vec> ColumnEnvelope(const std::vector<Vec>& points) {
    // Only consecutive points with the same floor(x) form a group; a path that returns to a column
    // later starts a new group there.
    std::vector<Vec> envelope;
    std::size_t begin = 0;
    while (begin < points.size()) {
        const double column = std::floor(points[begin].x);
        std::size_t end = begin;
        std::size_t low = begin;
        std::size_t high = begin;
        while (end < points.size() && std::floor(points[end].x) == column) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
            ++end;
        }
        // Example: a column of (10.2,5), (10.4,9), (10.6,1), (10.8,4), (10.9,6) has high index 1
        // and low index 2, so indices 0, 1, 2 and 4 are kept; min and max keep them in path order,
        // and the back() check drops repeats such as a one-point column.
        for (const std::size_t index : {begin, std::min(low, high), std::max(low, high), end - 1}) {
            if (envelope.empty() || !(envelope.back() == points[index])) {
                envelope.push_back(points[index]);
            }
        }
        begin = end;
    }
    return envelope;
}

// n points give n − 1 lines; fewer than two give an empty path.
Path Polyline(const std::vector<Vec>& points) {
    Path path;
    path.segments.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) AddLine(path, points[i - 1], points[i]);
    return path;
}

std::string DepthText(double z) {
    return "Z" + gcode::LengthText(z);
}

// The band of the pace under the profile, from `left` across `width` pixels: each pixel column
// coloured by the pace of the time spent over it, columns of one colour drawn as one box.
void AddPaceBand(Picture& picture, const std::vector<PaceStretch>& pace, double length, double left,
                 double width, double top) {
    // The caller keeps width at least 1, so there is at least one column and columns − 1 cannot
    // wrap.
    const auto columns = static_cast<std::size_t>(std::ceil(width));
    std::vector<double> programmed(columns, 0);
    std::vector<double> seconds(columns, 0);
    // Truncates and clamps into the band: x 3.7 gives column 3, a negative x column 0, anything
    // past the end the last column.
    const auto column = [&](double x) {
        return std::min(static_cast<std::size_t>(std::max(x, 0.0)), columns - 1);
    };
    for (const PaceStretch& stretch : pace) {
        // Stretches are placed by distance along the path scaled to pixels; with zero length they
        // all fall in column 0.
        const double from = length > 0 ? stretch.from / length * width : 0;
        const double to = length > 0 ? stretch.to / length * width : 0;
        const std::size_t first = column(from);
        const std::size_t last = column(to);
        for (std::size_t c = first; c <= last; ++c) {
            const double x = static_cast<double>(c);
            // Each column gets the share of the stretch inside [x, x+1): a stretch from 2.5 to 4.5
            // gives columns 2, 3 and 4 the shares 0.25, 0.5 and 0.25; a zero-length stretch puts
            // all of itself in its one column.
            const double covered =
                to > from ? (std::min(to, x + 1) - std::max(from, x)) / (to - from) : 1;
            // A stretch mapped past the band's end is clamped into the last column with a negative
            // overlap, which max counts as zero.
            programmed[c] += stretch.programmed * std::max(covered, 0.0);
            seconds[c] += stretch.seconds * std::max(covered, 0.0);
        }
    }
    std::size_t begin = 0;
    while (begin < columns) {
        if (seconds[begin] <= 0) {
            ++begin;
            continue;
        }
        // A column's pace is weighted by time, programmed over seconds; columns with no time stay
        // unpainted and break a run.
        const Colour colour = PaceColour(programmed[begin] / seconds[begin]);
        std::size_t end = begin + 1;
        while (end < columns && seconds[end] > 0 &&
               PaceColour(programmed[end] / seconds[end]) == colour) {
            ++end;
        }
        const double x0 = left + static_cast<double>(begin);
        // columns is ceil(width), so the last box is cut to the width: width 528.4 gives 529
        // columns and a last edge at left + 528.4.
        const double x1 = left + std::min(static_cast<double>(end), width);
        picture.shapes.push_back(
            {Polygon({{x0, top}, {x1, top}, {x1, top + kPaceBand}, {x0, top + kPaceBand}}), colour,
             std::nullopt});
        begin = end;
    }
}

}  // namespace

Picture SideViewPicture(const ToolpathScene& scene, Size viewport) {
    Picture picture{palette::kBackground, {}, {}};
    const std::vector<Vec>& profile = scene.profile;
    // Fewer than two points give the background only.
    if (profile.size() < 2) return picture;
    double top = 0;
    double bottom = 0;
    // With depths, the top is raised to at least 0 so the stock's top is always in range;
    // otherwise the profile's own lowest and highest points are used.
    if (scene.depths) {
        bottom = scene.depths->deepest;
        top = std::max(scene.depths->shallowest, 0.0);
    } else {
        const auto [low, high] = std::minmax_element(profile.begin(), profile.end(),
                                                     [](Vec a, Vec b) { return a.y < b.y; });
        bottom = low->y;
        top = high->y;
    }
    // A flat profile gets 1 mm of height so toPixels never divides by zero.
    if (top <= bottom) top = bottom + 1;
    // Top 0 and bottom −1 give ceiling 0.25; in a 100-pixel view with a band, height is 72, so the
    // ceiling maps to y 8, Z0 to 22.4 and Z−1 to 80.
    const double ceiling = top + (top - bottom) / 4;
    const double length = profile.back().x;
    const double left = kLabelColumn + kEdge;
    // Kept at least 1 pixel so a tiny viewport still yields a picture and a band column.
    const double width = std::max(viewport.width - left - kEdge, 1.0);
    const double band = scene.pace.empty() ? 0 : kPaceBand + kPaceGap;
    const double height = std::max(viewport.height - 2 * kEdge - band, 1.0);
    // With zero length every point is centred across the width.
    const auto toPixels = [&](Vec point) {
        const double x = length > 0 ? point.x / length : 0.5;
        // Clamped: a retract far above stays a line to the top edge.
        const double y = std::clamp((ceiling - point.y) / (ceiling - bottom), -0.02, 1.02);
        return Vec{left + x * width, kEdge + y * height};
    };

    // Each label sits at the height of the depth it names, ending at the label column's edge.
    for (const double z : {top, bottom}) {
        picture.labels.push_back({DepthText(z),
                                  {kLabelColumn, toPixels({0, z}).y},
                                  Anchor::Right,
                                  palette::kProfile,
                                  std::nullopt});
    }
    // The dashed stock line is drawn only when Z0 lies between the deepest cut and the top.
    if (bottom < 0 && top >= 0) {  // the top of the stock
        const double y = toPixels({0, 0}).y;
        Path stock;
        AddLine(stock, {left, y}, {left + width, y});
        picture.shapes.push_back({std::move(stock), std::nullopt, Pen{palette::kGuide, 1, true}});
    }
    if (!scene.pace.empty()) {
        const double bandTop = kEdge + height + kPaceGap;
        AddPaceBand(picture, scene.pace, length, left, width, bandTop);
        // Named where the name keeps clear of the deepest cut's label.
        const std::string name = "速度";
        const double deepestLabel = toPixels({0, bottom}).y;
        // The name shows when its middle is a text height below the deepest label, or when both
        // fit side by side: "Z-1" is 21 and 速度 28 pixels, and 2 + 28 < 56 − 21.
        if (bandTop + kPaceBand / 2 - deepestLabel >= kTextPixelHeight ||
            2 + RoughTextWidth(name) < kLabelColumn - RoughTextWidth(DepthText(bottom))) {
            picture.labels.push_back({name,
                                      {2, bandTop + kPaceBand / 2},
                                      Anchor::Left,
                                      palette::kProfile,
                                      std::nullopt});
        }
    }
    std::vector<Vec> points(profile.size());
    std::transform(profile.begin(), profile.end(), points.begin(), toPixels);
    picture.shapes.push_back(
        {Polyline(ColumnEnvelope(points)), std::nullopt, Pen{palette::kProfile, 1}});
    return picture;
}

// The first row holds the depth scale only when the scene has depths; the second row is always
// drawn.
Picture LegendPicture(const ToolpathScene& scene, Size viewport) {
    Picture picture{palette::kBackground, {}, {}};
    constexpr double kRow = 11;     // the middle of the first row
    constexpr double kSecond = 33;  // and of the second
    if (scene.depths) {
        const DepthRange range = *scene.depths;
        constexpr int kSteps = 24;
        constexpr double kBarLeft = 64;
        constexpr double kBarWidth = 144;
        // 24 boxes of 6 pixels, each coloured at its middle depth, t = (i + 0.5) / 24; each is 0.5
        // pixel wider so neighbours overlap without seams.
        for (int i = 0; i < kSteps; ++i) {
            const double t = (i + 0.5) / kSteps;
            const double x = kBarLeft + kBarWidth * i / kSteps;
            picture.shapes.push_back(
                {Polygon({{x, kRow - 6},
                          {x + kBarWidth / kSteps + 0.5, kRow - 6},
                          {x + kBarWidth / kSteps + 0.5, kRow + 6},
                          {x, kRow + 6}}),
                 DepthColour(range.shallowest + t * (range.deepest - range.shallowest), range),
                 std::nullopt});
        }
        picture.labels.push_back({DepthText(range.shallowest),
                                  {kBarLeft - 6, kRow},
                                  Anchor::Right,
                                  palette::kText,
                                  std::nullopt});
        // The deepest depth and the scale's caption share one label to the right of the bar.
        picture.labels.push_back({DepthText(range.deepest) + "  切削深度：浅 → 深",
                                  {kBarLeft + kBarWidth + 6, kRow},
                                  Anchor::Left,
                                  palette::kText,
                                  std::nullopt});
    }
    // The other colours, each a swatch and its text: in fifths of the width where each fits in
    // its fifth, else side by side with equal gaps, so that the last text still ends inside.
    constexpr double kSwatch = 30;
    // The order matches the swatches drawn at lefts[0] to lefts[4].
    const std::string texts[] = {"快移", "刀具扫过", std::string(gcode::kPartLabel), "起点",
                                 "原点 X0 Y0"};
    double widest = 0;
    double together = 0;
    for (const std::string& text : texts) {
        widest = std::max(widest, kSwatch + RoughTextWidth(text));
        together += kSwatch + RoughTextWidth(text);
    }
    const double fifth = viewport.width / 5;
    // Whatever width the swatches and texts leave is split into four gaps, never under 8 pixels.
    const double gap = std::max((viewport.width - together) / 4, 8.0);
    double lefts[5];
    for (int i = 0; i < 5; ++i) {
        // In a 400-pixel view a fifth is 80, while "原点 X0 Y0" with its swatch needs 30 + 70 = 100,
        // so the items are packed, each starting after the previous one's swatch, text and gap.
        lefts[i] = widest <= fifth ? i * fifth
                   : i == 0        ? 0
                                   : lefts[i - 1] + kSwatch + RoughTextWidth(texts[i - 1]) + gap;
    }
    // The rapid's swatch is a short line from x + 2 to x + 24 on the second row.
    const auto line = [](double x, Pen pen) {
        Path path;
        AddLine(path, {x + 2, kSecond}, {x + 24, kSecond});
        return Shape{std::move(path), std::nullopt, pen};
    };
    // An 18 × 14 box centred in the swatch's width.
    const auto square = [](double x, Colour fill, std::optional<Pen> pen) {
        return Shape{Polygon({{x + 4, kSecond - 7},
                              {x + 22, kSecond - 7},
                              {x + 22, kSecond + 7},
                              {x + 4, kSecond + 7}}),
                     fill, pen};
    };
    picture.shapes.push_back(line(lefts[0], Pen{palette::kRapid, 1, true}));
    picture.shapes.push_back(square(lefts[1], palette::kToolBand, std::nullopt));
    picture.shapes.push_back(square(lefts[2], palette::kPartFill, Pen{palette::kPartEdge, 1}));
    // The start's ring and the origin's dot are centred 13 pixels in, the middle of the lines and
    // boxes above.
    picture.shapes.push_back(
        {Circle({lefts[3] + 13, kSecond}, 6), std::nullopt, Pen{palette::kMarker, 2}});
    picture.shapes.push_back(
        {Circle({lefts[4] + 13, kSecond}, 3.5), palette::kOrigin, std::nullopt});
    // Each text starts right after its 30-pixel swatch.
    for (int i = 0; i < 5; ++i) {
        picture.labels.push_back(
            {texts[i], {lefts[i] + kSwatch, kSecond}, Anchor::Left, palette::kText, std::nullopt});
    }
    return picture;
}

}  // namespace scene
