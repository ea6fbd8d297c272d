#include "scene/part_outline.h"

#include <cmath>
#include <numbers>

namespace scene {

namespace {

constexpr double kPi = std::numbers::pi;
// Lengths closer than this are one point: far below a micrometre, far above rounding.
constexpr double kSame = 1e-7;

bool Near(Vec a, Vec b) {
    return Length(a - b) <= kSame;
}

// The turn from `from` to `to` in the direction of `sweep`'s sign, in (0, 2π].
double TurnBetween(double from, double to, double sweep) {
    double turn = sweep >= 0 ? to - from : from - to;
    turn = std::fmod(turn, 2 * kPi);
    if (turn <= kSame) turn += 2 * kPi;
    return sweep >= 0 ? turn : -turn;
}

double AngleOf(Vec v) {
    return std::atan2(v.y, v.x);
}

// A segment moved sideways by `by` towards its left (negative: right); an arc keeps its centre.
// None when an arc shrinks to nothing.
std::optional<Segment> Moved(const Segment& segment, double by) {
    if (!segment.arc) {
        const Vec d = DirectionAt(segment, 0);
        const Vec left{-d.y, d.x};
        return Segment{segment.from + left * by, segment.to + left * by, std::nullopt};
    }
    Arc arc = *segment.arc;
    // The centre of a counter-clockwise arc lies on its left.
    arc.radius += arc.sweep > 0 ? -by : by;
    if (arc.radius <= kSame) return std::nullopt;
    const Vec start =
        arc.centre + Vec{std::cos(arc.startAngle), std::sin(arc.startAngle)} * arc.radius;
    const double end = arc.startAngle + arc.sweep;
    return Segment{start, arc.centre + Vec{std::cos(end), std::sin(end)} * arc.radius, arc};
}

// The points where the line or circle carrying `a` meets the one carrying `b`.
std::vector<Vec> Crossings(const Segment& a, const Segment& b) {
    if (!a.arc && !b.arc) {
        const Vec da = a.to - a.from;
        const Vec db = b.to - b.from;
        const double denominator = Cross(da, db);
        if (std::abs(denominator) < kSame * kSame) return {};
        return {a.from + da * (Cross(b.from - a.from, db) / denominator)};
    }
    if (a.arc && b.arc) {
        const Vec c0 = a.arc->centre;
        const Vec c1 = b.arc->centre;
        const double r0 = a.arc->radius;
        const double r1 = b.arc->radius;
        const double d = Length(c1 - c0);
        if (d < kSame || d > r0 + r1 || d < std::abs(r0 - r1)) return {};
        const double along = (d * d + r0 * r0 - r1 * r1) / (2 * d);
        const double across = std::sqrt(std::max(r0 * r0 - along * along, 0.0));
        const Vec u = (c1 - c0) * (1 / d);
        const Vec mid = c0 + u * along;
        const Vec normal{-u.y, u.x};
        return {mid + normal * across, mid - normal * across};
    }
    const Segment& line = a.arc ? b : a;
    const Arc& circle = a.arc ? *a.arc : *b.arc;
    const Vec d = DirectionAt(line, 0);
    const double t = Dot(circle.centre - line.from, d);
    const Vec foot = line.from + d * t;
    const double off = Length(circle.centre - foot);
    if (off > circle.radius) return {};
    const double half = std::sqrt(circle.radius * circle.radius - off * off);
    return {foot - d * half, foot + d * half};
}

// The segment with new ends on its own line or circle, in its own direction of travel; none
// when the new ends reverse it.
std::optional<Segment> Trimmed(const Segment& segment, Vec from, Vec to) {
    if (!segment.arc) {
        if (Dot(to - from, segment.to - segment.from) <= 0) return std::nullopt;
        return Segment{from, to, std::nullopt};
    }
    Arc arc = *segment.arc;
    const double start = AngleOf(from - arc.centre);
    const double sweep = TurnBetween(start, AngleOf(to - arc.centre), arc.sweep);
    // Trimming only shortens an arc; a longer one went the wrong way round.
    if (std::abs(sweep) > std::abs(arc.sweep) + 1e-9) return std::nullopt;
    arc.startAngle = start;
    arc.sweep = sweep;
    return Segment{from, to, arc};
}

}  // namespace

double SignedArea(const Path& closed) {
    double area = 0;
    for (const Segment& segment : closed.segments) {
        area += Cross(segment.from, segment.to);
        if (segment.arc) {
            // The circular segment between the chord and the arc.
            const Arc& arc = *segment.arc;
            area += arc.radius * arc.radius * (arc.sweep - std::sin(arc.sweep));
        }
    }
    return area;
}

std::optional<Path> PartOutline(const Path& outline, double toolRadius) {
    const std::vector<Segment>& pieces = outline.segments;
    if (pieces.empty() || !Near(pieces.back().to, pieces.front().from)) return std::nullopt;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!Near(pieces[i - 1].to, pieces[i].from)) return std::nullopt;
    }
    const double area = SignedArea(outline);
    if (std::abs(area) < kSame) return std::nullopt;
    // The inside lies left of a counter-clockwise outline.
    const double inwards = area > 0 ? toolRadius : -toolRadius;

    // Each piece moved inwards, with the corner of the outline it starts from.
    std::vector<Segment> moved;
    std::vector<Vec> corners;
    for (const Segment& piece : pieces) {
        const auto inside = Moved(piece, inwards);
        if (!inside) continue;  // a corner arc tighter than the tool: its neighbours meet
        moved.push_back(*inside);
        corners.push_back(piece.from);
    }
    if (moved.empty()) return std::nullopt;

    // Join each moved piece to the next: where they meet, or round the corner between them.
    const std::size_t n = moved.size();
    std::vector<Vec> starts(n);
    std::vector<std::optional<Arc>> rounds(n);  // before piece i
    for (std::size_t i = 0; i < n; ++i) {
        const Segment& before = moved[(i + n - 1) % n];
        const Segment& after = moved[i];
        // The outline's turn at the corner, positive towards the inside.
        const double turn = Cross(DirectionAt(before, 1), DirectionAt(after, 0)) * inwards;
        if (Near(before.to, after.from)) {
            starts[i] = after.from;
        } else if (turn < 0) {
            // The outline turns away from the inside: the tool swings about the corner.
            const Vec c = corners[i];
            const double from = AngleOf(before.to - c);
            const double turn = TurnBetween(from, AngleOf(after.from - c), area > 0 ? -1 : 1);
            rounds[i] = Arc{c, toolRadius, from, turn};
            starts[i] = after.from;
        } else {
            // Towards the inside: the moved pieces overlap and meet nearest the corner.
            const std::vector<Vec> crossings = Crossings(before, after);
            if (crossings.empty()) return std::nullopt;
            Vec best = crossings.front();
            for (const Vec p : crossings) {
                if (Length(p - corners[i]) < Length(best - corners[i])) best = p;
            }
            starts[i] = best;
        }
    }

    Path part;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        const Vec end = rounds[next] ? moved[i].to : starts[next];
        if (rounds[i]) AddArc(part, *rounds[i]);
        const auto piece = Trimmed(moved[i], starts[i], end);
        if (!piece) return std::nullopt;  // the tool is too big for this piece
        if (piece->arc) {
            AddArc(part, *piece->arc);
        } else {
            AddLine(part, piece->from, piece->to);
        }
    }
    const double partArea = SignedArea(part);
    if (partArea * area <= 0 || std::abs(partArea) >= std::abs(area)) return std::nullopt;
    return part;
}

}  // namespace scene
