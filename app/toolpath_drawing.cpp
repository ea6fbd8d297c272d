#include "app/toolpath_drawing.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "gcode/arc_geometry.h"
#include "gcode/contour_generator.h"

namespace app {

namespace {

QPointF XY(const gcode::Point& point) {
    return {point.x, point.y};
}

// Whether an arc shows in the top view as the circular arc it is: a circle turning in XY.
bool IsCircleInXY(const gcode::Move& arc) {
    return arc.plane == gcode::Plane::XY && arc.startRadius == arc.endRadius;
}

// Straight pieces close enough to a spiral or to an arc seen from the side that the eye takes
// them for the curve: one for every 3° of turn, at least 8.
int PiecesOf(const gcode::Move& arc) {
    constexpr double kPieceAngle = 3 * std::numbers::pi / 180;
    return std::max(8, static_cast<int>(std::ceil(arc.sweep / kPieceAngle)));
}

double LengthInXY(const gcode::Move& move) {
    if (!gcode::IsArc(move))
        return std::hypot(move.end.x - move.start.x, move.end.y - move.start.y);
    if (move.plane == gcode::Plane::XY) return gcode::LengthInPlane(move);
    double length = 0;
    QPointF from = XY(move.start);
    const int pieces = PiecesOf(move);
    for (int i = 1; i <= pieces; ++i) {
        const QPointF to = XY(gcode::PointOnArc(move, static_cast<double>(i) / pieces));
        length += QLineF(from, to).length();
        from = to;
    }
    return length;
}

void AddToPath(QPainterPath& path, const gcode::Move& move) {
    if (!gcode::IsArc(move)) {
        path.lineTo(XY(move.end));
        return;
    }
    if (!IsCircleInXY(move)) {
        const int pieces = PiecesOf(move);
        for (int i = 1; i <= pieces; ++i) {
            path.lineTo(XY(gcode::PointOnArc(move, static_cast<double>(i) / pieces)));
        }
        return;
    }
    const double r = move.startRadius;
    const QRectF circle(move.centre.x - r, move.centre.y - r, 2 * r, 2 * r);
    // QPainterPath measures angles with Y down; the model has Y up, so both change sign.
    constexpr double kDegrees = 180 / std::numbers::pi;
    const double sweep = move.kind == gcode::MoveKind::ArcClockwise ? -move.sweep : move.sweep;
    path.arcTo(circle, -gcode::StartAngle(move) * kDegrees, -sweep * kDegrees);
}

// Consecutive moves drawn as one path: rapids together, or feeds and arcs at one Z, or a single
// feed or arc that changes Z.
struct Run {
    std::span<const gcode::Move> moves;
    bool rapid = false;
    double depth = 0;  // the lowest Z of the run
};

std::vector<Run> SplitIntoRuns(std::span<const gcode::Move> moves) {
    std::vector<Run> runs;
    std::size_t first = 0;
    const auto flat = [](const gcode::Move& move) { return move.start.z == move.end.z; };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const gcode::Move& move = moves[i];
        const bool rapid = move.kind == gcode::MoveKind::Rapid;
        const bool continues =
            i > first && (moves[i - 1].kind == gcode::MoveKind::Rapid) == rapid &&
            (rapid || (flat(move) && flat(moves[i - 1]) && move.start.z == moves[i - 1].end.z));
        if (i > first && !continues) {
            runs.push_back({moves.subspan(first, i - first), false, 0});
            first = i;
        }
    }
    if (first < moves.size()) runs.push_back({moves.subspan(first), false, 0});
    for (Run& run : runs) {
        run.rapid = run.moves.front().kind == gcode::MoveKind::Rapid;
        run.depth = run.moves.front().start.z;
        for (const gcode::Move& move : run.moves) run.depth = std::min(run.depth, move.end.z);
    }
    return runs;
}

// Whether the run shows in the top view at all: a plunge moves in Z only.
bool MovesInXY(const Run& run) {
    return std::any_of(run.moves.begin(), run.moves.end(), [](const gcode::Move& move) {
        return gcode::IsArc(move) || move.start.x != move.end.x || move.start.y != move.end.y;
    });
}

// The run's outline in XY, as bytes: equal keys draw the same path.
std::string OutlineKey(const Run& run) {
    std::string key(run.rapid ? "R" : "C");
    const auto put = [&key](double value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (const gcode::Move& move : run.moves) {
        put(static_cast<double>(move.kind));
        put(move.start.x);
        put(move.start.y);
        put(move.end.x);
        put(move.end.y);
        if (gcode::IsArc(move)) {
            put(move.centre.x);
            put(move.centre.y);
            put(move.sweep);
            // Seen from above, an arc in another plane depends on its heights as well.
            if (move.plane != gcode::Plane::XY) {
                put(static_cast<double>(move.plane));
                put(move.start.z);
                put(move.end.z);
                put(move.centre.z);
            }
        }
    }
    return key;
}

QPainterPath OutlinePath(const Run& run) {
    QPainterPath path(XY(run.moves.front().start));
    for (const gcode::Move& move : run.moves) AddToPath(path, move);
    return path;
}

std::optional<TravelArrow> ArrowOnFirstCut(std::span<const gcode::Move> moves) {
    for (const gcode::Move& move : moves) {
        if (move.kind == gcode::MoveKind::Rapid || LengthInXY(move) == 0) continue;
        if (!gcode::IsArc(move)) {
            const QLineF line(XY(move.start), XY(move.end));
            return TravelArrow{line.pointAt(0.5), (line.p2() - line.p1()) / line.length()};
        }
        // Halfway round, pointing along the chord of a short step on either side.
        constexpr double kStep = 1e-3;
        const QLineF across(XY(gcode::PointOnArc(move, 0.5 - kStep)),
                            XY(gcode::PointOnArc(move, 0.5 + kStep)));
        if (across.length() == 0) continue;
        return TravelArrow{XY(gcode::PointOnArc(move, 0.5)),
                           (across.p2() - across.p1()) / across.length()};
    }
    return std::nullopt;
}

QPolygonF Profile(std::span<const gcode::Move> moves) {
    QPolygonF profile;
    if (moves.empty()) return profile;
    profile.append({0, moves.front().start.z});
    double distance = 0;
    for (const gcode::Move& move : moves) {
        distance += LengthInXY(move);
        const QPointF point(distance, move.end.z);
        if (point == profile.back()) continue;
        const qsizetype n = profile.size();
        if (n >= 2 && profile[n - 1].y() == point.y() && profile[n - 2].y() == point.y()) {
            profile.back() = point;  // still at the same depth: the flat stretch grows
        } else {
            profile.append(point);
        }
    }
    return profile;
}

std::optional<QRectF> Unite(const std::optional<QRectF>& a, const std::optional<QRectF>& b) {
    if (!a) return b;
    if (!b) return a;
    // QRectF::united would drop a rectangle of no width and no height: a single point counts.
    const double left = std::min(a->left(), b->left());
    const double top = std::min(a->top(), b->top());
    return QRectF(left, top, std::max(a->right(), b->right()) - left,
                  std::max(a->bottom(), b->bottom()) - top);
}

}  // namespace

ToolpathDrawing DrawToolpath(std::span<const gcode::Move> moves, std::optional<QRectF> part) {
    ToolpathDrawing drawing;
    drawing.part = part;

    std::unordered_map<std::string, std::size_t> layerOfOutline;
    for (const Run& run : SplitIntoRuns(moves)) {
        if (!MovesInXY(run)) continue;
        if (!run.rapid) {
            if (!drawing.depths) drawing.depths = DepthRange{run.depth, run.depth};
            drawing.depths->shallowest = std::max(drawing.depths->shallowest, run.depth);
            drawing.depths->deepest = std::min(drawing.depths->deepest, run.depth);
        }
        const auto [it, added] = layerOfOutline.try_emplace(OutlineKey(run), drawing.layers.size());
        if (added) {
            QPainterPath path = OutlinePath(run);
            const QRectF bounds = path.boundingRect();
            drawing.layers.push_back({std::move(path), bounds, run.rapid, run.depth});
        } else {
            TopViewLayer& layer = drawing.layers[it->second];
            layer.depth = std::min(layer.depth, run.depth);
        }
    }
    // Where outlines cross, the deeper cut shows: it is the one that shapes the part.
    std::stable_sort(drawing.layers.begin(), drawing.layers.end(),
                     [](const TopViewLayer& a, const TopViewLayer& b) {
                         if (a.rapid != b.rapid) return a.rapid;
                         return !a.rapid && a.depth > b.depth;
                     });

    const auto firstCut = std::find_if(moves.begin(), moves.end(), [](const gcode::Move& move) {
        return move.kind != gcode::MoveKind::Rapid && move.kind != gcode::MoveKind::Dwell;
    });
    if (firstCut != moves.end()) drawing.start = XY(firstCut->start);
    drawing.arrow = ArrowOnFirstCut(moves);

    drawing.figures = gcode::MeasureToolpath(moves);
    std::optional<QRectF> travelled;
    if (drawing.figures.bounds) {
        const gcode::Box& box = *drawing.figures.bounds;
        travelled = QRectF(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
    }
    drawing.bounds = Unite(travelled, part);
    drawing.profile = Profile(moves);
    return drawing;
}

std::optional<QRectF> PartRectangle(std::string_view length, std::string_view width,
                                    std::string_view toolDiameter) {
    const auto millimetres = [](std::string_view text) {
        return static_cast<double>(gcode::WholeMillimetres(text));
    };
    const double l = millimetres(length);
    const double w = millimetres(width);
    if (l <= 0 || w <= 0) return std::nullopt;
    const double inset = millimetres(toolDiameter) / 2;
    return QRectF(inset, inset, l, w);
}

QString Millimetres(double value) {
    const double rounded = std::round(value * 1000) / 1000 + 0.0;  // + 0.0: no "-0"
    QString text = QString::number(rounded, 'f', 3);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

QColor DepthColour(double depth, const DepthRange& range) {
    const double span = range.shallowest - range.deepest;
    const double t = span > 0 ? std::clamp((range.shallowest - depth) / span, 0.0, 1.0) : 1.0;
    const double hue = std::fmod(210 + 150 * t, 360) / 360;
    return QColor::fromHsvF(static_cast<float>(hue), 0.85f, 0.8f);
}

}  // namespace app
