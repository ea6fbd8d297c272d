/*
 * Works out a picture's colour at one point by layering its shapes in order over the background. A
 * fill counts when an even-odd crossing test puts the point inside the path, with the path
 * flattened to polygons. A pen counts when any segment lies within half the pen's width. Arcs are
 * exact for pen distance, but become chords for the inside test.
 */
#include "testing/picture_sampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// An arc is near the point radially only when the point's angle falls within the sweep; otherwise
// its nearer end decides, e.g. start 0, sweep -π/2, point at -π/4: turn is π/4, within the sweep.
double DistanceToSegment(const scene::Segment& segment, scene::Vec p) {
    if (segment.arc) {
        const scene::Arc& arc = *segment.arc;
        const double angle = std::atan2(p.y - arc.centre.y, p.x - arc.centre.x);
        // Whether the angle lies within the sweep, counted from the start in its direction.
        double turn = (angle - arc.startAngle) * (arc.sweep < 0 ? -1 : 1);
        // fmod keeps the sign of a negative turn, so the second fmod lands every turn in [0, 2π).
        turn = std::fmod(std::fmod(turn, 2 * kPi) + 2 * kPi, 2 * kPi);
        if (turn <= std::abs(arc.sweep)) {
            return std::abs(scene::Length(p - arc.centre) - arc.radius);
        }
        return std::min(scene::Length(p - segment.from), scene::Length(p - segment.to));
    }
    const scene::Vec along = segment.to - segment.from;
    const double squared = scene::Dot(along, along);
    // A zero-length segment has no direction, so t is 0 and the distance is to its start.
    const double t =
        squared > 0 ? std::clamp(scene::Dot(p - segment.from, along) / squared, 0.0, 1.0) : 0;
    return scene::Length(p - (segment.from + along * t));
}

// The path's closed stretches as polygons, arcs in steps of at most a degree.
std::vector<std::vector<scene::Vec>> Polygons(const scene::Path& path) {
    std::vector<std::vector<scene::Vec>> polygons;
    for (std::size_t i = 0; i < path.segments.size(); ++i) {
        const scene::Segment& segment = path.segments[i];
        // A segment that does not start where the last one ended opens a new polygon.
        if (i == 0 || !(segment.from == path.segments[i - 1].to)) polygons.push_back({});
        // One step per degree: a sweep of π/2 gives 90 points; t = 1 is left to the next segment's
        // start.
        const int steps =
            segment.arc ? std::max(1, static_cast<int>(std::abs(segment.arc->sweep) / kPi * 180))
                        : 1;
        for (int step = 0; step < steps; ++step) {
            polygons.back().push_back(scene::PointAt(segment, static_cast<double>(step) / steps));
        }
    }
    return polygons;
}

bool Inside(const scene::Path& path, scene::Vec p) {
    bool inside = false;
    for (const auto& polygon : Polygons(path)) {
        // The flag flips across all polygons together, so overlapping stretches cancel as even-odd
        // requires.
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const scene::Vec a = polygon[i];
            const scene::Vec b = polygon[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

}  // namespace

scene::Colour ColourAt(const scene::Picture& picture, scene::Vec pixel) {
    scene::Colour colour = picture.background;
    for (const scene::Shape& shape : picture.shapes) {
        if (shape.fill && Inside(shape.path, pixel)) colour = scene::Over(*shape.fill, colour);
        if (!shape.pen) continue;
        for (const scene::Segment& segment : shape.path.segments) {
            // One segment within reach is enough, so the pen is laid over the colour at most once
            // per shape.
            if (DistanceToSegment(segment, pixel) <= shape.pen->width / 2) {
                colour = scene::Over(shape.pen->colour, colour);
                break;
            }
        }
    }
    return colour;
}
