/*
 * Plane geometry for the preview: a Path is a list of line or arc segments plus a bounding box
 * that AddSegment keeps current, so every builder here adds through it. An arc keeps its centre,
 * radius, start angle and signed sweep beside its end points. CulledTo drops what lies far from a
 * view, Thinned merges short straight runs, and Mapped carries a path into screen coordinates.
 */
#include "scene/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scene {

namespace {

constexpr double kPi = std::numbers::pi;

Vec OnCircle(const Arc& arc, double angle) {
    return arc.centre + Vec{std::cos(angle), std::sin(angle)} * arc.radius;
}

}  // namespace

double Length(Vec v) {
    return std::hypot(v.x, v.y);
}
double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}

Bounds Unite(const Bounds& a, const Bounds& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}
Bounds Unite(const Bounds& box, Vec point) {
    return Unite(box, Bounds{point, point});
}
Bounds Grown(const Bounds& box, double by) {
    return {box.min - Vec{by, by}, box.max + Vec{by, by}};
}
bool Overlaps(const Bounds& a, const Bounds& b) {
    // Boxes that only touch count as overlapping.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

Vec PointAt(const Segment& segment, double t) {
    if (!segment.arc) return segment.from + (segment.to - segment.from) * t;
    return OnCircle(*segment.arc, segment.arc->startAngle + segment.arc->sweep * t);
}

// Gives the unit tangent: a zero-length line gives a zero vector, and an arc's tangent is the
// radius turned a quarter, reversed when the sweep is negative.
Vec DirectionAt(const Segment& segment, double t) {
    if (!segment.arc) {
        const Vec along = segment.to - segment.from;
        const double length = Length(along);
        return length > 0 ? along * (1 / length) : Vec{};
    }
    const double angle = segment.arc->startAngle + segment.arc->sweep * t;
    const double turn = segment.arc->sweep < 0 ? -1 : 1;
    return Vec{-std::sin(angle), std::cos(angle)} * turn;
}

Bounds SegmentBounds(const Segment& segment) {
    Bounds box = Unite(Bounds{segment.from, segment.from}, segment.to);
    if (!segment.arc) return box;
    // Beyond its ends an arc reaches out where it crosses one of the four axis directions.
    const Arc& arc = *segment.arc;
    // Every multiple of 90 degrees between the ends is visited, whichever way the arc runs: start
    // 0.1 and sweep -2 visit -π/2 and 0.
    const double low = std::min(arc.startAngle, arc.startAngle + arc.sweep);
    const double high = std::max(arc.startAngle, arc.startAngle + arc.sweep);
    for (double quarter = std::ceil(low / (kPi / 2)) * (kPi / 2); quarter <= high;
         quarter += kPi / 2) {
        box = Unite(box, OnCircle(arc, quarter));
    }
    return box;
}

void AddSegment(Path& path, const Segment& segment) {
    // The first segment's box replaces the empty path's bounds instead of being united with them.
    path.bounds =
        path.segments.empty() ? SegmentBounds(segment) : Unite(path.bounds, SegmentBounds(segment));
    path.segments.push_back(segment);
}

void AddLine(Path& path, Vec from, Vec to) {
    AddSegment(path, {from, to, std::nullopt});
}

void AddArc(Path& path, const Arc& arc) {
    AddSegment(path,
               {OnCircle(arc, arc.startAngle), OnCircle(arc, arc.startAngle + arc.sweep), arc});
}

Path Polygon(const std::vector<Vec>& corners) {
    Path path;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The last corner joins the first, so n corners give n lines.
        AddLine(path, corners[i], corners[(i + 1) % corners.size()]);
    }
    return path;
}

Path Circle(Vec centre, double radius) {
    Path path;
    // This is a full turn from angle 0, so the arc starts and ends at centre plus (radius, 0).
    AddArc(path, {centre, radius, 0, 2 * kPi});
    return path;
}

Path CulledTo(const Path& path, const Bounds& view, double reach, bool keepClosed) {
    const double span = std::max(view.Width(), view.Height()) + 2 * reach;
    Path culled;
    culled.segments.reserve(path.segments.size());  // untouched memory costs nothing
    const auto keep = [&](const Segment& segment) {
        if (Overlaps(Grown(SegmentBounds(segment), reach), view)) {
            AddSegment(culled, segment);
        } else if (keepClosed) {
            AddLine(culled, segment.from, segment.to);
        }
    };
    for (const Segment& segment : path.segments) {
        // An arc longer than four view spans is cut into ceil(length / span) pieces, at most 4096,
        // so only the pieces near the view stay arcs. A span of 100 and an arc 1000 long give 10
        // pieces.
        if (!segment.arc || std::abs(segment.arc->sweep) * segment.arc->radius <= 4 * span) {
            keep(segment);
            continue;
        }
        const Arc& arc = *segment.arc;
        const int pieces =
            static_cast<int>(std::min(std::ceil(std::abs(arc.sweep) * arc.radius / span), 4096.0));
        const double step = arc.sweep / pieces;
        for (int i = 0; i < pieces; ++i) {
            const Arc piece{arc.centre, arc.radius, arc.startAngle + i * step, step};
            Segment part{OnCircle(piece, piece.startAngle),
                         OnCircle(piece, piece.startAngle + step), piece};
            if (i == 0) part.from = segment.from;  // the ends stay exactly where they were
            if (i == pieces - 1) part.to = segment.to;
            keep(part);
        }
    }
    return culled;
}

Path Thinned(const Path& path, double tolerance) {
    Path thinned;
    bool inStretch = false;  // whether straight lines are being gathered
    Vec kept;                // where the line being gathered begins
    Vec last;                // where the lines gathered so far end
    bool gathered = false;   // whether any line since `kept` is still to be drawn
    const auto flush = [&] {
        if (gathered) AddLine(thinned, kept, last);
        inStretch = false;
        gathered = false;
    };
    for (const Segment& segment : path.segments) {
        // A run ends at an arc, or where a line does not start at the last one's end.
        if (segment.arc || (inStretch && segment.from != last)) flush();
        if (segment.arc) {
            AddSegment(thinned, segment);
            continue;
        }
        if (!inStretch) kept = segment.from;
        inStretch = true;
        last = segment.to;
        gathered = true;
        // The run is drawn as one line once its end is beyond tolerance from its start. With
        // tolerance 1, lines through (0,0), (0.4,0), (0.8,0) and (1.2,0) become one line to
        // (1.2,0).
        if (Length(last - kept) > tolerance) {
            AddLine(thinned, kept, last);
            kept = last;
            gathered = false;
        }
    }
    // Draws a last run that never passed the tolerance.
    flush();
    return thinned;
}

Path Mapped(Path path, Vec origin, double scale, double ySign) {
    const auto map = [&](Vec p) { return origin + Vec{p.x * scale, p.y * scale * ySign}; };
    for (Segment& segment : path.segments) {
        segment.from = map(segment.from);
        segment.to = map(segment.to);
        if (segment.arc) {
            Arc& arc = *segment.arc;
            // Flipping Y mirrors every angle.
            arc =
                Arc{map(arc.centre), arc.radius * scale, arc.startAngle * ySign, arc.sweep * ySign};
        }
    }
    // The box is rebuilt from its mapped corners, since a ySign of -1 swaps which corner has the
    // smaller y.
    const Vec a = map(path.bounds.min);
    const Vec b = map(path.bounds.max);
    path.bounds = Unite(Bounds{a, a}, b);
    return path;
}

}  // namespace scene
