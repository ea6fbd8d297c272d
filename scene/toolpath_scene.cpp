#include "scene/toolpath_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <numbers>
#include <unordered_map>

#include "gcode/geometry/arc_geometry.h"
#include "scene/part_outline.h"

namespace scene {

namespace {

Vec XY(const gcode::Point& point) {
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

}  // namespace

void AddMove(Path& path, const gcode::Move& move) {
    if (!gcode::IsArc(move)) {
        AddLine(path, XY(move.start), XY(move.end));
        return;
    }
    if (IsCircleInXY(move)) {
        const double sweep = move.kind == gcode::MoveKind::ArcClockwise ? -move.sweep : move.sweep;
        AddSegment(path, {XY(move.start), XY(move.end),
                          Arc{XY(move.centre), move.startRadius, gcode::StartAngle(move), sweep}});
        return;
    }
    const int pieces = PiecesOf(move);
    Vec from = XY(move.start);
    for (int i = 1; i <= pieces; ++i) {
        const Vec to = i == pieces ? XY(move.end)
                                   : XY(gcode::PointOnArc(move, static_cast<double>(i) / pieces));
        AddLine(path, from, to);
        from = to;
    }
}

namespace {

// Whether the move goes anywhere in XY: a plunge or a dwell does not.
bool MovesInXY(const gcode::Move& move) {
    return gcode::IsArc(move) || move.start.x != move.end.x || move.start.y != move.end.y;
}

// Consecutive moves drawn as one path: rapids together, or feeds and arcs at one Z, or a single
// feed or arc that changes Z.
struct Run {
    std::span<const gcode::Move> moves;
    bool rapid = false;
    double depth = 0;  // the lowest Z of the run
};

// Hands each run to `visit` in order. The runs are not kept: a 3D surfacing program makes one
// for nearly every move.
template <typename Visit>
void ForEachRun(std::span<const gcode::Move> moves, Visit&& visit) {
    std::size_t first = 0;
    const auto flat = [](const gcode::Move& move) { return move.start.z == move.end.z; };
    const auto close = [&](std::size_t end) {
        Run run{moves.subspan(first, end - first), moves[first].kind == gcode::MoveKind::Rapid,
                moves[first].start.z};
        for (const gcode::Move& move : run.moves) run.depth = std::min(run.depth, move.end.z);
        visit(run);
        first = end;
    };
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::Move& move = moves[i];
        const bool rapid = move.kind == gcode::MoveKind::Rapid;
        const bool continues =
            (moves[i - 1].kind == gcode::MoveKind::Rapid) == rapid &&
            (rapid || (flat(move) && flat(moves[i - 1]) && move.start.z == moves[i - 1].end.z));
        if (!continues) close(i);
    }
    if (first < moves.size()) close(moves.size());
}

// Whether the run shows in the top view at all: a plunge moves in Z only.
bool MovesInXY(const Run& run) {
    return std::any_of(run.moves.begin(), run.moves.end(),
                       [](const gcode::Move& move) { return MovesInXY(move); });
}

// What of a move decides its path seen from above, the unused places zero: moves with equal
// values draw the same path.
std::array<double, 12> OutlineValues(const gcode::Move& move) {
    std::array<double, 12> values{static_cast<double>(move.kind), move.start.x, move.start.y,
                                  move.end.x, move.end.y};
    if (gcode::IsArc(move)) {
        values[5] = move.centre.x;
        values[6] = move.centre.y;
        values[7] = move.sweep;
        values[8] = move.endRadius;
        // Seen from above, an arc in another plane depends on its heights as well.
        if (move.plane != gcode::Plane::XY) {
            values[9] = move.start.z;
            values[10] = move.end.z;
            values[11] = move.centre.z;
        }
    }
    return values;
}

// A run's outline in XY as a key: equal keys draw the same path. It points into the moves, so
// that a program of many runs costs no copies.
struct Outline {
    Run run;
    friend bool operator==(const Outline& a, const Outline& b) {
        return a.run.rapid == b.run.rapid && a.run.moves.size() == b.run.moves.size() &&
               std::equal(a.run.moves.begin(), a.run.moves.end(), b.run.moves.begin(),
                          [](const gcode::Move& x, const gcode::Move& y) {
                              return OutlineValues(x) == OutlineValues(y);
                          });
    }
};

struct OutlineHash {
    std::size_t operator()(const Outline& outline) const {
        std::size_t hash = outline.run.rapid ? 1 : 2;
        for (const gcode::Move& move : outline.run.moves) {
            for (const double value : OutlineValues(move)) {
                hash = hash * 1099511628211u ^ std::hash<double>{}(value);
            }
        }
        return hash;
    }
};

// A feed or arc that changes Z on its way in XY, as a 3D surfacing program is made of: a run of
// its own that hardly ever repeats.
bool IsSloped(const Run& run) {
    return !run.rapid && run.moves.front().start.z != run.moves.back().end.z;
}

// Sloped moves share a layer with those within this depth of them: a hundredth of a millimetre,
// finer than the depth colours tell apart.
constexpr double kDepthStep = 0.01;

void AddOutline(Path& path, const Run& run) {
    for (const gcode::Move& move : run.moves) {
        if (MovesInXY(move)) AddMove(path, move);
    }
}

// How many segments AddOutline adds for the run.
std::size_t SegmentsOf(const Run& run) {
    std::size_t segments = 0;
    for (const gcode::Move& move : run.moves) {
        if (!MovesInXY(move)) continue;
        segments += gcode::IsArc(move) && !IsCircleInXY(move)
                        ? static_cast<std::size_t>(PiecesOf(move))
                        : 1;
    }
    return segments;
}

std::optional<TravelArrow> ArrowOnFirstCut(std::span<const gcode::Move> moves) {
    for (const gcode::Move& move : moves) {
        if (move.kind == gcode::MoveKind::Rapid || LengthInXY(move) == 0) continue;
        if (!gcode::IsArc(move)) {
            const Vec along = XY(move.end) - XY(move.start);
            return TravelArrow{(XY(move.start) + XY(move.end)) * 0.5, along * (1 / Length(along))};
        }
        // Halfway round, pointing along the chord of a short step on either side.
        constexpr double kStep = 1e-3;
        const Vec across =
            XY(gcode::PointOnArc(move, 0.5 + kStep)) - XY(gcode::PointOnArc(move, 0.5 - kStep));
        if (Length(across) == 0) continue;
        return TravelArrow{XY(gcode::PointOnArc(move, 0.5)), across * (1 / Length(across))};
    }
    return std::nullopt;
}

std::vector<Vec> Profile(std::span<const gcode::Move> moves, std::vector<double>& marks) {
    std::vector<Vec> profile;
    if (moves.empty()) return profile;
    profile.push_back({0, moves.front().start.z});
    double distance = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const gcode::Move& move = moves[i];
        if (i % kDistanceStride == 0) marks.push_back(distance);
        distance += LengthInXY(move);
        const Vec point{distance, move.end.z};
        if (point == profile.back()) continue;
        const std::size_t n = profile.size();
        if (n >= 2 && profile[n - 1].y == point.y && profile[n - 2].y == point.y) {
            profile.back() = point;  // still at the same depth: the flat stretch grows
        } else {
            profile.push_back(point);
        }
    }
    return profile;
}

// The part the deepest closed cut leaves; of several at one depth, the largest.
std::optional<Path> PartOfDeepestCut(const std::vector<CutLayer>& cuts, double toolRadius) {
    std::optional<Path> part;
    double depth = 0;
    double area = 0;
    for (const CutLayer& cut : cuts) {
        if (part && cut.depth > depth) continue;
        auto candidate = PartOutline(cut.path, toolRadius);
        if (!candidate) continue;
        const double candidateArea = std::abs(SignedArea(*candidate));
        if (part && cut.depth == depth && candidateArea <= area) continue;
        part = std::move(candidate);
        depth = cut.depth;
        area = candidateArea;
    }
    return part;
}

}  // namespace

double LengthInXY(const gcode::Move& move) {
    if (!gcode::IsArc(move))
        return std::hypot(move.end.x - move.start.x, move.end.y - move.start.y);
    if (move.plane == gcode::Plane::XY) return gcode::LengthInPlane(move);
    Path path;
    AddMove(path, move);
    double length = 0;
    for (const Segment& segment : path.segments) length += Length(segment.to - segment.from);
    return length;
}

ToolpathScene BuildToolpathScene(std::span<const gcode::Move> moves,
                                 std::optional<double> toolDiameter) {
    ToolpathScene scene;
    if (toolDiameter && *toolDiameter > 0) scene.toolDiameter = toolDiameter;
    // The cycle time, and the figures that take it, cost as much as all the rest for a program
    // of many short moves: they are worked out on a thread of their own meanwhile.
    const gcode::Machine machine = gcode::DefaultMachine();
    struct Timed {
        gcode::CycleTime time;
        gcode::ToolpathFigures figures;
    };
    std::future<Timed> timing = std::async(std::launch::async, [moves, &machine] {
        Timed timed{gcode::EstimateCycleTime(moves, machine), {}};
        timed.figures = gcode::MeasureToolpath(moves, machine, timed.time);
        return timed;
    });

    struct Layer {
        Path path;
        bool rapid = false;
        double depth = 0;
        std::size_t segments = 0;
    };
    std::vector<Layer> layers;
    // Runs with one outline share a layer, drawn once in the colour of the deepest; sloped moves
    // are gathered by depth instead, so that a program of a million of them makes a few
    // thousand layers rather than a million.
    std::unordered_map<Outline, std::size_t, OutlineHash> layerOfOutline;
    std::unordered_map<long long, std::size_t> layerOfDepth;
    const auto place = [&layers](auto& layerOf, const auto& key) {
        const auto [it, added] = layerOf.try_emplace(key, layers.size());
        return std::pair{it->second, added};
    };
    // First the layer each run is drawn into, if any, and how many segments each layer gets;
    // then the layers are filled, each in one allocation, where growing them by doubling would
    // copy and touch the memory of millions of segments several times over.
    constexpr std::uint32_t kNotDrawn = UINT32_MAX;
    std::vector<std::uint32_t> drawnInto;
    drawnInto.reserve(moves.size());
    ForEachRun(moves, [&](const Run& run) {
        drawnInto.push_back(kNotDrawn);
        if (!MovesInXY(run)) return;
        if (!run.rapid) {
            if (!scene.depths) scene.depths = DepthRange{run.depth, run.depth};
            scene.depths->shallowest = std::max(scene.depths->shallowest, run.depth);
            scene.depths->deepest = std::min(scene.depths->deepest, run.depth);
        }
        const auto [layer, added] = IsSloped(run)
                                        ? place(layerOfDepth, std::llround(run.depth / kDepthStep))
                                        : place(layerOfOutline, Outline{run});
        if (added) {
            layers.push_back({{}, run.rapid, run.depth, 0});
        } else {
            layers[layer].depth = std::min(layers[layer].depth, run.depth);
        }
        if (added || IsSloped(run)) {
            drawnInto.back() = static_cast<std::uint32_t>(layer);
            layers[layer].segments += SegmentsOf(run);
        }
    });
    for (Layer& layer : layers) layer.path.segments.reserve(layer.segments);
    std::size_t runIndex = 0;
    ForEachRun(moves, [&](const Run& run) {
        const std::uint32_t layer = drawnInto[runIndex++];
        if (layer != kNotDrawn) AddOutline(layers[layer].path, run);
    });
    for (Layer& layer : layers) {
        if (layer.rapid) {
            scene.rapids.push_back(std::move(layer.path));
        } else {
            scene.cuts.push_back({std::move(layer.path), layer.depth});
        }
    }
    std::stable_sort(scene.cuts.begin(), scene.cuts.end(),
                     [](const CutLayer& a, const CutLayer& b) { return a.depth > b.depth; });

    // The first move at feed that goes anywhere: a pause stays where the tool is.
    const auto firstCut = std::find_if(moves.begin(), moves.end(), [](const gcode::Move& move) {
        return move.kind != gcode::MoveKind::Rapid &&
               (MovesInXY(move) || move.start.z != move.end.z);
    });
    if (firstCut != moves.end()) scene.start = XY(firstCut->start);
    scene.arrow = ArrowOnFirstCut(moves);

    scene.profile = Profile(moves, scene.distanceMarks);
    const Timed timed = timing.get();
    scene.figures = timed.figures;
    if (scene.figures.bounds) {
        const gcode::Bounds& box = *scene.figures.bounds;
        scene.toolCentre = Bounds{XY(box.min), XY(box.max)};
        const double radius = scene.toolDiameter.value_or(0) / 2;
        scene.bounds = Unite(Grown(*scene.toolCentre, radius), Vec{0, 0});
        if (scene.toolDiameter) scene.part = PartOfDeepestCut(scene.cuts, radius);
    }
    scene.pace = PaceAlongPath(moves, timed.time.moveSeconds, machine);
    return scene;
}

double DistanceBefore(const ToolpathScene& scene, std::span<const gcode::Move> moves,
                      std::size_t index) {
    const std::size_t mark = index / kDistanceStride;
    if (mark >= scene.distanceMarks.size())
        return scene.profile.empty() ? 0 : scene.profile.back().x;
    double distance = scene.distanceMarks[mark];
    for (std::size_t i = mark * kDistanceStride; i < index; ++i) distance += LengthInXY(moves[i]);
    return distance;
}

}  // namespace scene
