#include "gcode/geometry/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gcode {

namespace {

constexpr double kPi = std::numbers::pi;

// The controller's tolerance, in its units, for two points being one and for the end of an arc
// lying on the start's ray.
constexpr double kSamePointTolerance = 1e-8;

double Direction(const Move& arc) {
    return arc.kind == MoveKind::ArcClockwise ? -1.0 : 1.0;
}

// The length of the spiral whose radius goes evenly from r0 to r1 over `sweep` while it rises
// `rise` across its plane: the integral of √(r² + a² + b²) over the angle, with r = r0 + a·φ,
// a = (r1 − r0) / sweep and b = rise / sweep.
double SpiralLength(double r0, double r1, double sweep, double rise) {
    if (r0 == r1) return std::hypot(r0 * sweep, rise);
    const double a = (r1 - r0) / sweep;
    const double b = rise / sweep;
    const double c = a * a + b * b;
    const auto speed = [c](double r) { return std::sqrt(r * r + c); };
    if (std::fabs(r1 - r0) <= 1e-4 * std::max(std::fabs(r0), std::fabs(r1))) {
        // So nearly a circle that the closed form below would lose digits to cancellation;
        // the integrand is all but constant, and five Gauss–Legendre nodes are exact for it.
        static constexpr double kNodes[] = {0.0, 0.5384693101056831, 0.9061798459386640};
        static constexpr double kWeights[] = {0.5688888888888889, 0.4786286704993665,
                                              0.2369268850561891};
        const double mid = (r0 + r1) / 2;
        const double half = (r1 - r0) / 2;
        double sum = kWeights[0] * speed(mid);
        for (int i = 1; i < 3; ++i) {
            sum += kWeights[i] * (speed(mid - half * kNodes[i]) + speed(mid + half * kNodes[i]));
        }
        return sum / 2 * sweep;
    }
    // ∫ √(r² + c) dr = (r·√(r² + c) + c·asinh(r / √c)) / 2, and dφ = dr / a.
    const double root = std::sqrt(c);
    const auto antiderivative = [&](double r) {
        return (r * speed(r) + c * std::asinh(r / root)) / 2;
    };
    return (antiderivative(r1) - antiderivative(r0)) / a;
}

// The tool's position at the angle φ along the arc, in the plane, about the centre.
PlanePoint Offset(const Move& arc, double startAngle, double phi) {
    const double radius = arc.startRadius + (arc.endRadius - arc.startRadius) * (phi / arc.sweep);
    const double angle = startAngle + Direction(arc) * phi;
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

void Include(Bounds& box, const Point& p) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

}  // namespace

PlanePoint InPlane(const Point& point, Plane plane) {
    switch (plane) {
        case Plane::ZX:
            return {point.z, point.x};
        case Plane::YZ:
            return {point.y, point.z};
        case Plane::XY:
            break;
    }
    return {point.x, point.y};
}

double Across(const Point& point, Plane plane) {
    switch (plane) {
        case Plane::ZX:
            return point.y;
        case Plane::YZ:
            return point.x;
        case Plane::XY:
            break;
    }
    return point.z;
}

Point FromPlane(PlanePoint point, double across, Plane plane) {
    switch (plane) {
        case Plane::ZX:
            return {point.second, across, point.first};
        case Plane::YZ:
            return {across, point.first, point.second};
        case Plane::XY:
            break;
    }
    return {point.first, point.second, across};
}

std::optional<PlanePoint> RadiusArcCentre(const PlanePoint& from, const PlanePoint& to, double r,
                                          bool clockwise, double reach) {
    const double d1 = to.first - from.first;
    const double d2 = to.second - from.second;
    const double squared = d1 * d1 + d2 * d2;
    const double chord = std::sqrt(squared);
    const double radius = std::fabs(r);
    if (chord / 2 - radius > reach) return std::nullopt;
    // From the squared chord, not the chord, so that the two roots do not wait on each other;
    // none when the radius falls short of half the chord.
    const double offset = std::sqrt(std::max(radius * radius - squared / 4, 0.0));
    // Along the unit normal to the chord on the right of the travel, where a clockwise arc of
    // positive r has its centre.
    const double along = (clockwise == (r > 0) ? offset : -offset) / chord;
    return PlanePoint{(from.first + to.first) / 2 + along * d2,
                      (from.second + to.second) / 2 - along * d1};
}

double ArcSweep(const PlanePoint& from, const PlanePoint& to, const PlanePoint& centre,
                bool clockwise, double millimetresPerUnit) {
    const double samePoint = kSamePointTolerance * millimetresPerUnit;
    const double d1 = to.first - from.first;
    const double d2 = to.second - from.second;
    if (d1 * d1 + d2 * d2 < samePoint * samePoint) return 2 * kPi;
    const PlanePoint start{from.first - centre.first, from.second - centre.second};
    PlanePoint end{to.first - centre.first, to.second - centre.second};
    // The end brought to the start's radius, as the controller compares them.
    const double scale = std::sqrt((start.first * start.first + start.second * start.second) /
                                   (end.first * end.first + end.second * end.second));
    end = {end.first * scale, end.second * scale};
    double cross = start.first * end.second - start.second * end.first;
    if (clockwise) cross = -cross;
    const double dot = start.first * end.first + start.second * end.second;
    const double angle = std::atan2(std::fabs(cross), dot);
    // Behind the start, on its ray, or ahead of it by less than the tolerance: the long way.
    if (cross < samePoint * millimetresPerUnit) return 2 * kPi - angle;
    return angle;
}

double StartAngle(const Move& arc) {
    const PlanePoint start = InPlane(arc.start, arc.plane);
    const PlanePoint centre = InPlane(arc.centre, arc.plane);
    return std::atan2(start.second - centre.second, start.first - centre.first);
}

Point PointOnArc(const Move& arc, double t) {
    if (t <= 0) return arc.start;
    if (t >= 1) return arc.end;
    const PlanePoint centre = InPlane(arc.centre, arc.plane);
    const PlanePoint offset = Offset(arc, StartAngle(arc), t * arc.sweep);
    const double from = Across(arc.start, arc.plane);
    const double across = from + (Across(arc.end, arc.plane) - from) * t;
    return FromPlane({centre.first + offset.first, centre.second + offset.second}, across,
                     arc.plane);
}

double MoveLength(const Move& move) {
    if (!IsArc(move)) {
        const double dx = move.end.x - move.start.x;
        const double dy = move.end.y - move.start.y;
        const double dz = move.end.z - move.start.z;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Beyond 1e154 mm the squares overflow; hypot measures it with care, but slowly.
        return std::isinf(length) ? std::hypot(dx, dy, dz) : length;
    }
    const double rise = Across(move.end, move.plane) - Across(move.start, move.plane);
    return SpiralLength(move.startRadius, move.endRadius, move.sweep, rise);
}

double LengthInPlane(const Move& arc) {
    return SpiralLength(arc.startRadius, arc.endRadius, arc.sweep, 0);
}

// An arc reaches furthest along an axis direction of its plane where it crosses that direction
// from the centre. A spiral reaches furthest where its tangent turns square to the direction:
// within a quarter turn of a crossing, where the reach along it, f(φ) = r(φ)·cos δ with δ the
// angle off the direction, stops growing. Every point taken is on the path, so the box never
// grows beyond it.
Bounds ArcBounds(const Move& arc) {
    Bounds box{arc.start, arc.start};
    Include(box, arc.end);
    const double from = StartAngle(arc);
    const double direction = Direction(arc);
    const double growth = (arc.endRadius - arc.startRadius) / arc.sweep;  // per radian
    const PlanePoint centre = InPlane(arc.centre, arc.plane);
    const double acrossFrom = Across(arc.start, arc.plane);
    const double rise = Across(arc.end, arc.plane) - acrossFrom;
    const auto include = [&](double phi) {
        const PlanePoint offset = Offset(arc, from, phi);
        Include(box, FromPlane({centre.first + offset.first, centre.second + offset.second},
                               acrossFrom + rise * (phi / arc.sweep), arc.plane));
    };
    for (int k = 0; k < 4; ++k) {
        const double axis = k * kPi / 2;
        // f′(φ) = growth·cos δ − direction·r·sin δ: positive while the reach grows.
        const auto slope = [&](double phi) {
            const double delta = from + direction * phi - axis;
            return growth * std::cos(delta) -
                   direction * (arc.startRadius + growth * phi) * std::sin(delta);
        };
        const double first = std::fmod(direction * (axis - from) + 4 * kPi, 2 * kPi);
        const double last = first + 2 * kPi * std::floor((arc.sweep - first) / (2 * kPi));
        // A spiral of several turns reaches furthest in its first or its last quarter turns
        // about a crossing, and a spiral may reach furthest just before its first crossing or
        // after its last.
        for (const double crossing : {first - 2 * kPi, first, last, last + 2 * kPi}) {
            if (crossing >= 0 && crossing <= arc.sweep) include(crossing);
            if (growth == 0) continue;
            double low = std::max(crossing - kPi / 2, 0.0);
            double high = std::min(crossing + kPi / 2, arc.sweep);
            if (!(low < high && slope(low) > 0 && slope(high) < 0)) continue;
            for (int step = 0; step < 64 && low < high; ++step) {
                const double mid = (low + high) / 2;
                (slope(mid) > 0 ? low : high) = mid;
            }
            include(low);
        }
    }
    return box;
}

}  // namespace gcode
