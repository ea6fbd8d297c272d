/*
 * Turns a built toolpath scene into the top view's picture, in pixels, for one viewport and view
 * transform. TopViewPicture paints the part's fill, the tool band, the rapids and the cut layers
 * in that order. Each is culled to what reaches the view, and the band and the lines are then
 * brought within the stroke budget. The markers, origin, dimensions, scale bar and cursor text are
 * added afterwards, so they are never snapped or dropped. AddHighlight draws a chosen stretch of
 * moves over such a picture, and HintPicture gives a picture that holds only a centred text.
 */
#include "scene/top_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gcode/figures/figure_lines.h"
#include "scene/stroke_budget.h"

namespace scene {

namespace {

// Equal to kCostWidth, so each cut segment counts once against the stroke budget.
constexpr double kCutWidth = 2;         // pixels
constexpr double kStartRing = 6;        // radius in pixels
constexpr double kAxisLength = 36;      // pixels
constexpr double kDimensionGap = 14;    // pixels between the drawing and a dimension line
constexpr double kScaleBarPixels = 60;  // the least length of the scale bar

// "106 mm": a length as the drawing writes it.
std::string LengthWithUnit(double value) {
    return gcode::LengthText(value) + " " + std::string(gcode::kMillimetreUnit);
}

// A filled arrow head with its tip at `tip`, pointing along the unit vector `along`.
Shape ArrowHead(Vec tip, Vec along, Colour colour, double length = 10, double halfWidth = 4) {
    // across is along turned a quarter turn: for tip (10, 0), along (1, 0) and the defaults, the
    // corners are (10, 0), (0, 4) and (0, -4).
    const Vec across{-along.y, along.x};
    const Vec base = tip - along * length;
    return {Polygon({tip, base + across * halfWidth, base - across * halfWidth}), colour,
            std::nullopt};
}

Shape Line(Vec from, Vec to, Colour colour, double width = 1) {
    Path path;
    AddLine(path, from, to);
    return {std::move(path), std::nullopt, Pen{colour, width}};
}

// The anchor that puts a text beyond a point in the unit direction `outward`.
Anchor AnchorBeyond(Vec outward) {
    // Pixel Y grows downward, so outward (0, 1) points down the screen and gives Top.
    if (outward.y > 0.5) return Anchor::Top;
    if (outward.y < -0.5) return Anchor::Bottom;
    return outward.x > 0 ? Anchor::Left : Anchor::Right;
}

// A dimension line `lineAt` pixels beyond the measured edge from `from` to `to`, in the unit
// direction `outward`: extension lines, the line with arrow heads at both ends, and the value.
void AddDimension(Picture& picture, Vec from, Vec to, Vec outward, double lineAt,
                  const std::string& text, Colour colour) {
    const Vec a = from + outward * lineAt;
    const Vec b = to + outward * lineAt;
    // Extension lines start 3 px off the measured edge and run 4 px past the dimension line.
    picture.shapes.push_back(Line(from + outward * 3, a + outward * 4, colour));
    picture.shapes.push_back(Line(to + outward * 3, b + outward * 4, colour));
    picture.shapes.push_back(Line(a, b, colour));
    const double length = Length(b - a);
    // A line of 20 px or less is drawn without heads, which at 7 px each would cover most of it.
    if (length > 20) {
        const Vec along = (b - a) * (1 / length);
        picture.shapes.push_back(ArrowHead(a, along * -1, colour, 7, 3));
        picture.shapes.push_back(ArrowHead(b, along, colour, 7, 3));
    }
    picture.labels.push_back(
        {text, (a + b) * 0.5 + outward * 3, AnchorBeyond(outward), colour, std::nullopt});
}

void AddOrigin(Picture& picture, const ViewTransform& view) {
    // The axes are a fixed 36 px at any zoom; Y's tip lies at -36 because pixel Y runs downward.
    const Vec origin = view.ToPixels({0, 0});
    const Vec xTip = origin + Vec{kAxisLength, 0};
    const Vec yTip = origin + Vec{0, -kAxisLength};
    picture.shapes.push_back(Line(origin, xTip, palette::kOrigin, 1.5));
    picture.shapes.push_back(Line(origin, yTip, palette::kOrigin, 1.5));
    picture.shapes.push_back(ArrowHead(xTip, {1, 0}, palette::kOrigin));
    picture.shapes.push_back(ArrowHead(yTip, {0, -1}, palette::kOrigin));
    picture.shapes.push_back({Circle(origin, 3.5), palette::kOrigin, std::nullopt});
    picture.labels.push_back({"X", xTip + Vec{3, 0}, Anchor::Left, palette::kOrigin, std::nullopt});
    picture.labels.push_back(
        {"Y", yTip + Vec{0, -3}, Anchor::Bottom, palette::kOrigin, std::nullopt});
    picture.labels.push_back(
        {"X0 Y0", origin + Vec{-5, 5}, Anchor::TopRight, palette::kOrigin, palette::kTextBacking});
}

void AddDimensions(Picture& picture, const ToolpathScene& scene, const ViewTransform& view) {
    // scene.bounds is always set here: TopViewPicture returns before calling this when it is not.
    const Vec low = view.ToPixels(scene.bounds->min);  // bottom left, in pixels
    const Vec high = view.ToPixels(scene.bounds->max);
    if (scene.part) {
        const Vec min = view.ToPixels(scene.part->bounds.min);
        const Vec max = view.ToPixels(scene.part->bounds.max);
        const std::string prefix = std::string(gcode::kPartLabel) + " ";
        // lineAt adds the gap between the part's edge and the bounds' bottom, so the line sits 14
        // px below the bounds wherever the part lies: part bottom at y 450 and bounds bottom at
        // 500 give 64, putting the line at 514.
        AddDimension(picture, min, {max.x, min.y}, {0, 1}, low.y - min.y + kDimensionGap,
                     prefix + LengthWithUnit(scene.part->bounds.Width()), palette::kDimension);
        AddDimension(picture, {max.x, min.y}, max, {1, 0}, high.x - max.x + kDimensionGap,
                     prefix + LengthWithUnit(scene.part->bounds.Height()), palette::kDimension);
    }
    if (scene.toolCentre) {
        const Vec min = view.ToPixels(scene.toolCentre->min);
        const Vec max = view.ToPixels(scene.toolCentre->max);
        const std::string prefix = std::string(gcode::kToolCentreLabel) + " ";
        // A zero extent, as for a tool moving only along one axis, gets no dimension.
        if (scene.toolCentre->Width() > 0) {
            // The tool centre's width goes above the bounds and its height to the left, while the
            // part's go below and to the right.
            AddDimension(picture, {min.x, max.y}, max, {0, -1}, max.y - high.y + kDimensionGap,
                         prefix + LengthWithUnit(scene.toolCentre->Width()),
                         palette::kToolCentreDimension);
        }
        if (scene.toolCentre->Height() > 0) {
            AddDimension(picture, min, {min.x, max.y}, {-1, 0}, min.x - low.x + kDimensionGap,
                         prefix + LengthWithUnit(scene.toolCentre->Height()),
                         palette::kToolCentreDimension);
        }
    }
}

void AddScaleBar(Picture& picture, Size viewport, const ViewTransform& view) {
    // step is in millimetres, so the bar's pixel length is step × scale.
    const double step = ScaleStep(view.scale, kScaleBarPixels);
    const double length = step * view.scale;
    // Placed 12 px in from the bottom left corner; each tick rises 5 px above the bar and drops 1
    // below it.
    const Vec left{12, viewport.height - 12};
    const Vec right = left + Vec{length, 0};
    picture.shapes.push_back(Line(left, right, palette::kDimension, 2));
    picture.shapes.push_back(Line(left - Vec{0, 5}, left + Vec{0, 1}, palette::kDimension));
    picture.shapes.push_back(Line(right - Vec{0, 5}, right + Vec{0, 1}, palette::kDimension));
    picture.labels.push_back(
        {LengthWithUnit(step), right + Vec{6, 0}, Anchor::Left, palette::kDimension, std::nullopt});
}

}  // namespace

void AddHighlight(Picture& picture, std::span<const gcode::Move> moves,
                  std::optional<double> toolDiameter, const ViewTransform& view) {
    constexpr double kHighlightWidth = 4;
    constexpr double kLeastToolRing = 5;  // pixels
    // With no moves nothing is added, not even the tool ring.
    if (moves.empty()) return;
    Path path;
    // The stretch is drawn whole, neither culled nor budgeted, over whatever the picture already
    // holds.
    for (const gcode::Move& move : moves) AddMove(path, move);
    picture.shapes.push_back({Mapped(path, view.origin, view.scale, -1), std::nullopt,
                              Pen{palette::kHighlight, kHighlightWidth}});
    const gcode::Point& end = moves.back().end;
    const Vec tool = view.ToPixels({end.x, end.y});
    // At least 5 px, so the ring still shows for a small tool or a distant zoom: a 6 mm tool at
    // 0.5 px/mm gives 1.5, so the ring is 5.
    const double ring = std::max(kLeastToolRing, toolDiameter.value_or(0) / 2 * view.scale);
    picture.shapes.push_back({Circle(tool, ring), std::nullopt, Pen{palette::kHighlight, 2}});
    picture.shapes.push_back({Circle(tool, 2.5), palette::kHighlight, std::nullopt});
}

Picture TopViewPicture(const ToolpathScene& scene, Size viewport, const ViewTransform& view,
                       std::optional<Vec> cursor) {
    Picture picture{palette::kBackground, {}, {}};
    // With no bounds only the background is returned, which AddDimensions relies on.
    if (!scene.bounds) return picture;
    // Only what shows is mapped, and of that only what reaches into the view is painted.
    const Vec corner = view.ToMillimetres({0, viewport.height});
    const Vec far = view.ToMillimetres({viewport.width, 0});
    const double radius = scene.toolDiameter.value_or(0) / 2;
    const Bounds visible = Grown(Bounds{corner, far}, radius);
    // A line shorter than this many pixels shows nothing its neighbours do not.
    constexpr double kThinning = 0.5;
    const auto add = [&](const Path& path, std::optional<Colour> fill, Pen pen) {
        if (!Overlaps(path.bounds, visible)) return;
        // Culled in millimetres first, so that a zoomed-in view maps only what it shows.
        const double reach = pen.width / 2 + 1;
        Path shown =
            Mapped(CulledTo(path, Grown({corner, far}, reach / view.scale), 0, fill.has_value()),
                   view.origin, view.scale, -1);
        if (!fill) shown = Thinned(shown, kThinning);
        picture.shapes.push_back({std::move(shown), fill, pen});
    };

    if (scene.part) add(*scene.part, palette::kPartFill, Pen{palette::kPartEdge, 1});
    // bands and lines mark where the band shapes and the fine lines begin, so that each range is
    // budgeted on its own.
    const std::size_t bands = picture.shapes.size();
    if (scene.toolDiameter) {
        // The pen is the tool diameter in pixels, so the stroke covers the area the tool sweeps.
        const Pen band{palette::kToolBand, *scene.toolDiameter * view.scale};
        for (const CutLayer& cut : scene.cuts) add(cut.path, std::nullopt, band);
    }
    const std::size_t lines = picture.shapes.size();
    for (const Path& rapid : scene.rapids) add(rapid, std::nullopt, Pen{palette::kRapid, 1, true});
    // Cuts come shallow to deep, so the deeper ones are painted last and keep their steps when the
    // budget snaps.
    for (const CutLayer& cut : scene.cuts) {
        add(cut.path, std::nullopt, Pen{DepthColour(cut.depth, *scene.depths), kCutWidth});
    }
    // The wide band and the fine lines each within the budget, each on a grid of its own: the
    // band, costly to paint, never coarsens the lines.
    const std::span<Shape> shapes = picture.shapes;
    // A 6 mm band at 4 px/mm is 24 px wide, so each of its segments counts (24 / 2)² = 144 times;
    // budgeted together with the lines, it would force the lines onto its coarse grid too.
    KeepWithinBudget(shapes.subspan(bands, lines - bands), StrokeBudget(viewport));
    KeepWithinBudget(shapes.subspan(lines), StrokeBudget(viewport));
    // Everything from here on is added after the budget and keeps full detail.
    if (scene.start) {
        picture.shapes.push_back({Circle(view.ToPixels(*scene.start), kStartRing), std::nullopt,
                                  Pen{palette::kMarker, 2}});
    }
    if (scene.arrow) {
        const Vec at = view.ToPixels(scene.arrow->at);
        // The direction's Y is negated for pixel space, and the head's tip sits 6 px ahead of the
        // arrow's point.
        const Vec along{scene.arrow->direction.x, -scene.arrow->direction.y};
        picture.shapes.push_back(ArrowHead(at + along * 6, along, palette::kMarker, 12, 5));
    }
    AddOrigin(picture, view);
    AddDimensions(picture, scene, view);
    AddScaleBar(picture, viewport, view);
    if (cursor) {
        // The cursor is given in pixels and is shown in millimetres, in a fixed spot 8 px from the
        // top left.
        picture.labels.push_back({CursorText(view.ToMillimetres(*cursor)),
                                  {8, 8},
                                  Anchor::TopLeft,
                                  palette::kText,
                                  palette::kTextBacking});
    }
    return picture;
}

Picture HintPicture(Size viewport, const std::string& hint) {
    return {palette::kBackground,
            {},
            {{hint,
              {viewport.width / 2, viewport.height / 2},
              Anchor::Centre,
              palette::kGuide,
              std::nullopt}}};
}

std::string CursorText(Vec millimetres) {
    // Two spaces separate the coordinates, and the unit is written once at the end.
    return "X " + gcode::LengthText(millimetres.x) + "  Y " + gcode::LengthText(millimetres.y) +
           " " + std::string(gcode::kMillimetreUnit);
}

}  // namespace scene
