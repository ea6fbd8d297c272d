// The plane geometry the preview's pictures are made of: points, boxes, and paths of straight
// lines and circular arcs. The same types serve millimetres with Y up (the machine's XY plane)
// and pixels with Y down (a picture); an angle a always means the point centre + r (cos a,
// sin a) in the plane's own axes, so a positive sweep turns counter-clockwise on the machine and
// clockwise on the screen. Pure, no toolkit.
//
//   Path square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});   // closed: 4 lines
//   Path circle = Circle({5, 5}, 5);                               // one arc of 2π
//   circle.bounds -> (0, 0) to (10, 10); PointAt(circle.segments[0], 0.25) -> (5, 10)
#pragma once

#include <optional>
#include <vector>

namespace scene {

struct Vec {
    double x = 0;
    double y = 0;

    friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
    friend bool operator==(Vec, Vec) = default;
};

double Length(Vec v);
double Cross(Vec a, Vec b);
double Dot(Vec a, Vec b);

struct Bounds {
    Vec min;
    Vec max;

    double Width() const { return max.x - min.x; }
    double Height() const { return max.y - min.y; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The smallest box holding both; a box of a single point counts.
Bounds Unite(const Bounds& a, const Bounds& b);
Bounds Unite(const Bounds& box, Vec point);
Bounds Grown(const Bounds& box, double by);
// Closed: a box of no width still meets what it crosses.
bool Overlaps(const Bounds& a, const Bounds& b);

struct Arc {
    Vec centre;
    double radius = 0;
    double startAngle = 0;  // radians
    double sweep = 0;       // radians, signed; ±2π is a full circle
};

// A straight line from `from` to `to`, or the arc, which starts at `from` and ends at `to`.
struct Segment {
    Vec from;
    Vec to;
    std::optional<Arc> arc;
};

// Segments in order; a segment that does not start where the previous one ended begins a new
// stretch, so one path can hold many separate outlines.
struct Path {
    std::vector<Segment> segments;
    Bounds bounds;  // of every point of every segment, arcs by their true extent
};

// The point a fraction t (0 to 1) of the way along the segment.
Vec PointAt(const Segment& segment, double t);
// The unit direction of travel at fraction t.
Vec DirectionAt(const Segment& segment, double t);
Bounds SegmentBounds(const Segment& segment);

// Builders that keep the bounds true.
void AddSegment(Path& path, const Segment& segment);
void AddLine(Path& path, Vec from, Vec to);
void AddArc(Path& path, const Arc& arc);
Path Polygon(const std::vector<Vec>& corners);  // closed
Path Circle(Vec centre, double radius);

// The path as far as it matters within `view` to a pen reaching `reach` beyond it: segments
// whose box, grown by `reach`, misses the view are dropped, or, with `keepClosed` (for a fill),
// replaced by their chord, which changes nothing inside the view; arcs far longer than the
// view is wide are cut into pieces first, so that only the pieces in sight stay arcs. A
// zoomed-in view thus never hands a painter an arc of thousands of pixels to flatten.
Path CulledTo(const Path& path, const Bounds& view, double reach, bool keepClosed);

// The path with each stretch of consecutive straight lines thinned to the points more than
// `tolerance` apart: a line ends at the first point that far from where it began, and the
// stretch still ends exactly where it did; arcs stay as they are. In pixels, a picture then draws
// no more lines than its paths are pixels long however many moves they were made of, and
// strays from them by no more than `tolerance`.
//   Thinned(1000 lines of 0.01 along X from (0, 0), each starting where the previous ends), 1)
//     -> 9 lines of just over 1, then one line to (10, 0)
Path Thinned(const Path& path, double tolerance);

// The same path with every point mapped by p -> origin + (p.x * scale, p.y * scale * ySign),
// ySign ±1: how the view turns millimetres into pixels.
Path Mapped(Path path, Vec origin, double scale, double ySign);

}  // namespace scene
