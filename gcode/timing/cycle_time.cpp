#include "gcode/timing/cycle_time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gcode/geometry/arc_geometry.h"

namespace gcode {
namespace {

// The planner holds an arc's centripetal acceleration to this share of what the axes allow and
// its acceleration along the path to the rest (0.866² + 0.5² = 1).
constexpr double kNormalShare = 0.8660254037844386;
constexpr double kTangentialShare = 0.5;
// A move lasts at least this many servo cycles, so that the planner meets each one.
constexpr double kMinimumCycles = 1.02;
// A corner sharper than 178° is a stop in every mode.
const double kSharpCorner = std::cos(std::numbers::pi * (1 - 2.0 / 180));
// A corner that needs less than this share of the axes' acceleration to turn within one servo
// cycle at speed is passed as tangent; it is also the share a kink may take.
constexpr double kKinkRatio = 0.1;
// The servo cycles a move must last between two rounding arcs, or the arc takes it.
constexpr double kGapCycles = 4;
// A rounding arc strays from the corner by at most this share of either move's length.
constexpr double kToleranceShare = 0.25;
// The most straight feeds the controller joins into one line.
constexpr std::size_t kMostJoined = 101;
// Moves shorter than this are no move to the planner.
constexpr double kNoLength = 1e-9;

struct Vector {
    double x = 0;
    double y = 0;
    double z = 0;
};

Vector Scaled(const Vector& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
double Dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector Unit(const Vector& v) {
    const double n = std::sqrt(Dot(v, v));
    return n > 0 ? Scaled(v, 1 / n) : Vector{};
}

// The most a move may reach, from each axis's limit, along the unit direction `u`.
double Bound(const Machine& machine, const Vector& u, double AxisLimits::*limit) {
    double bound = HUGE_VAL;
    const double parts[] = {std::abs(u.x), std::abs(u.y), std::abs(u.z)};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (parts[axis] > 1e-12) bound = std::min(bound, machine.axes[axis].*limit / parts[axis]);
    }
    return bound;
}

// The least of a plane's two axes' limits.
double PlaneBound(const Machine& machine, Plane plane, double AxisLimits::*limit) {
    const auto& a = machine.axes;
    switch (plane) {
        case Plane::XY:
            return std::min(a[0].*limit, a[1].*limit);
        case Plane::ZX:
            return std::min(a[2].*limit, a[0].*limit);
        case Plane::YZ:
            return std::min(a[1].*limit, a[2].*limit);
    }
    return 0;
}

// A move as the planner sees it: its length, its direction at both ends, and its limits.
struct Piece {
    std::size_t move = 0;
    std::size_t lastMove = 0;  // the same, or the last of the moves joined into this one
    double length = 0;
    Vector startDirection;
    Vector endDirection;
    double velocity = 0;            // mm/s, the most it may reach
    double limit = 0;               // mm/s, the most the axes allow along it, whatever the feed
    double acceleration = 0;        // mm/s², along the path
    double cornerAcceleration = 0;  // mm/s², across the path where a corner is rounded
    // The share of its acceleration a move gives up to kinks at its ends: the larger of the two.
    double kinkReduction = 0;
    // Half when it blends into the next move or from the one before by overlapping them.
    double blendShare = 1;
    bool rapid = false;
    bool arc = false;
    // Arcs only: from the centre out to the start and to the end, and how far it turns.
    Vector startRadial;
    Vector endRadial;
    double sweep = 0;
    Vector axis;         // across its plane
    bool helix = false;  // it moves along that axis too
};

Vector ArcDirection(const Move& arc, double angle, double radius, double rise) {
    const double turn = arc.kind == MoveKind::ArcCounterClockwise ? 1 : -1;
    const PlanePoint along{-std::sin(angle) * turn * radius, std::cos(angle) * turn * radius};
    const Point p = FromPlane(along, rise, arc.plane);
    return Unit({p.x, p.y, p.z});
}

Piece MakePiece(const Move& move, std::size_t index, const Machine& machine) {
    Piece piece;
    piece.move = piece.lastMove = index;
    piece.rapid = move.kind == MoveKind::Rapid;
    piece.arc = IsArc(move);
    piece.length = MoveLength(move);
    const double requested =
        piece.rapid ? machine.rapidVelocity : std::min(move.feedRate / 60, machine.rapidVelocity);
    if (IsArc(move)) {
        const double start = StartAngle(move);
        const double turn = move.kind == MoveKind::ArcCounterClockwise ? 1 : -1;
        const double rise = (Across(move.end, move.plane) - Across(move.start, move.plane)) /
                            std::max(move.sweep, 1e-12);
        piece.startDirection = ArcDirection(move, start, move.startRadius, rise);
        piece.endDirection = ArcDirection(move, start + turn * move.sweep, move.endRadius, rise);
        const auto radial = [&](double angle, double r) {
            const Point p = FromPlane({std::cos(angle) * r, std::sin(angle) * r}, 0, move.plane);
            return Vector{p.x, p.y, p.z};
        };
        piece.startRadial = radial(start, move.startRadius);
        piece.endRadial = radial(start + turn * move.sweep, move.endRadius);
        piece.sweep = move.sweep;
        const Point across = FromPlane({0, 0}, 1, move.plane);
        piece.axis = {across.x, across.y, across.z};
        piece.helix = std::abs(rise) > kNoLength;
        const double acceleration = PlaneBound(machine, move.plane, &AxisLimits::acceleration);
        const double radius = std::min(move.startRadius, move.endRadius);
        piece.limit =
            std::min({machine.rapidVelocity, PlaneBound(machine, move.plane, &AxisLimits::velocity),
                      std::sqrt(kNormalShare * acceleration * radius)});
        piece.velocity = std::min(requested, piece.limit);
        piece.acceleration = kTangentialShare * acceleration;
        piece.cornerAcceleration = acceleration;
    } else {
        const Vector u =
            Unit({move.end.x - move.start.x, move.end.y - move.start.y, move.end.z - move.start.z});
        piece.startDirection = piece.endDirection = u;
        piece.limit = std::min(machine.rapidVelocity, Bound(machine, u, &AxisLimits::velocity));
        piece.velocity = std::min(requested, piece.limit);
        piece.acceleration = Bound(machine, u, &AxisLimits::acceleration);
        piece.cornerAcceleration = piece.acceleration;
    }
    piece.limit = std::min(piece.limit, piece.length / machine.servoPeriod);
    return piece;
}

// What the planner runs: a stretch of one move (or the arc that rounds a corner after it) with
// the most speed it may reach and the most it may have at its end.
struct Segment {
    std::size_t move = 0;
    std::size_t lastMove = 0;  // a stretch of joined moves shares its time by their lengths
    double length = 0;
    double velocity = 0;
    double acceleration = 0;
    double endCap = 0;   // the corner after it
    double seconds = 0;  // dwells: their time, as a segment of no length
    bool rapid = false;
};

double Acceleration(const Piece& piece) {
    return piece.acceleration * (1 - piece.kinkReduction) * piece.blendShare;
}

void Add(std::vector<Segment>& segments, const Piece& piece, double length, double endCap,
         const Machine& machine) {
    if (length <= kNoLength) return;
    const double sampled = length / (machine.servoPeriod * kMinimumCycles);
    segments.push_back({piece.move, piece.lastMove, length, std::min(piece.velocity, sampled),
                        Acceleration(piece), endCap, 0, piece.rapid});
}

Vector Cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The most the axes allow in every direction of the plane across `normal`: the circle that
// fits within each axis's limit as the plane sees it.
double PlaneLimit(const Machine& machine, const Vector& normal, double AxisLimits::*limit) {
    const double parts[] = {normal.x, normal.y, normal.z};
    double least = HUGE_VAL;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const double seen = std::sqrt(std::max(1 - parts[axis] * parts[axis], 0.0));
        if (seen > 1e-9) least = std::min(least, machine.axes[axis].*limit / seen);
    }
    return least;
}

// The corner between `a` and `b` rounded by an arc within `tolerance`, using at most what is
// left of each: how far back along each move it starts, and the arc's segment. The arc is as fast
// as its radius allows at the plane's acceleration, up to the faster move's speed; its radius
// grows past what that speed needs to what a blend would take to turn at half the
// acceleration, so that a short move is taken whole rather than passed slowly.
struct Rounding {
    double cut = 0;
    Segment arc;
};

// How far a rounding arc may reach into a move from the corner, and how much less sharp the
// corner is taken to be: into a line, half its length; into an arc, a part of its turn, and on
// the outside of the arc only half the chord of a quarter of that, the corner then seen along
// that chord.
struct Reach {
    double length = 0;
    double narrowing = 0;
};

Reach ReachInto(const Piece& piece, double left, bool atEnd, const Vector& other, double half) {
    if (!piece.arc) return {std::min(left, piece.length / 2), 0};
    const Vector& radial = atEnd ? piece.endRadial : piece.startRadial;
    const double radius = std::sqrt(Dot(radial, radial));
    const bool outside = atEnd ? Dot(radial, other) < 0 : Dot(radial, other) >= 0;
    const double turn =
        std::min(piece.sweep * (atEnd ? 2.0 / 3 : 1.0 / 3), outside ? half : std::numbers::pi / 2);
    if (!outside) return {std::min(left, turn * radius), 0};
    return {std::min(left, std::sin(turn / 4) * radius), turn / 4};
}

// Arcs meeting at a corner this sharp are not rounded.
constexpr double kSharpestArcs = std::numbers::pi / 12;

std::optional<Rounding> Round(const Piece& a, const Piece& b, double cosine, double tolerance,
                              double heldLength, double length, const Machine& machine) {
    const double tangentHalf = (std::numbers::pi - std::acos(std::clamp(cosine, -1.0, 1.0))) / 2;
    const Reach before = ReachInto(a, heldLength, true, b.startDirection, tangentHalf);
    const Reach after = ReachInto(b, length, false, a.endDirection, tangentHalf);
    const double half = tangentHalf - std::max(before.narrowing, after.narrowing);
    if (a.arc && b.arc && half < kSharpestArcs) return std::nullopt;
    // An arc is rounded into only from within its own plane.
    const Vector normal = Unit(Cross(a.endDirection, b.startDirection));
    for (const Piece* arc : {&a, &b}) {
        if (arc->arc && (arc->helix || std::abs(Dot(normal, arc->axis)) < 1 - 1e-6)) {
            return std::nullopt;
        }
    }
    const double turn = std::numbers::pi - 2 * half;  // how far the path turns
    const double reach = std::min(before.length, after.length);
    const double acceleration = PlaneLimit(machine, normal, &AxisLimits::acceleration);
    const double across = kNormalShare * acceleration;
    const double goal =
        std::min(std::max(std::min(a.velocity, a.limit), std::min(b.velocity, b.limit)),
                 PlaneLimit(machine, normal, &AxisLimits::velocity));
    const double most = std::min(reach, std::cos(half) * tolerance / (1 - std::sin(half)));
    const double widest = std::tan(half) * most;
    const double velocity = std::min(std::sqrt(across * widest), goal);
    const double blending = acceleration / 2;
    const double blendLength =
        std::min(std::sqrt(2 * blending * most), velocity) / blending * velocity;
    const double radius =
        std::max(velocity * velocity / across, std::min(blendLength / turn, widest));
    Rounding rounding;
    rounding.cut = radius / std::tan(half);
    const double arcLength = radius * turn;
    rounding.arc = {a.lastMove,
                    a.lastMove,
                    arcLength,
                    std::min(velocity, arcLength / (machine.servoPeriod * kMinimumCycles)),
                    kTangentialShare * acceleration,
                    HUGE_VAL,
                    0,
                    a.rapid};
    return rounding;
}

// The path deviation a rounding arc may take: the program's tolerance (0: none), but never more
// than a share of either move's whole length, so that a long arc cannot eat a short move.
double BlendTolerance(double programmed, const Piece& a, const Piece& b) {
    const double bound = kToleranceShare * std::min(a.length, b.length);
    return programmed > 0 ? std::min(programmed, bound) : bound;
}

// Seconds to run `length` from v0 to v1, rising to at most `top`, at `acceleration`.
double Seconds(double length, double v0, double v1, double top, double acceleration) {
    const double peak =
        std::min(top, std::sqrt((2 * acceleration * length + v0 * v0 + v1 * v1) / 2));
    const double ramps = (2 * peak * peak - v0 * v0 - v1 * v1) / (2 * acceleration);
    return (2 * peak - v0 - v1) / acceleration + std::max(0.0, length - ramps) / peak;
}

// How much of the axes' acceleration turning from `a` into `b` within one servo cycle would
// take, at the speed both allow (their feed, and no more than a move's length per cycle) plus
// what `b` may gain in that cycle; arcs count double, as their tangential share is half.
double KinkScale(const Piece& a, const Piece& b, const Machine& machine) {
    const double speed = std::min(
        {a.velocity, b.velocity, a.length / machine.servoPeriod, b.length / machine.servoPeriod});
    const double rate = speed / machine.servoPeriod + b.cornerAcceleration;
    const Vector change{b.startDirection.x - a.endDirection.x,
                        b.startDirection.y - a.endDirection.y,
                        b.startDirection.z - a.endDirection.z};
    const double parts[] = {std::abs(change.x), std::abs(change.y), std::abs(change.z)};
    double scale = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        scale = std::max(scale, parts[axis] * rate / machine.axes[axis].acceleration);
    }
    return a.arc || b.arc ? scale / kTangentialShare : scale;
}

// Both moves give up `share` of their acceleration to the kink between them.
void ShareKink(Piece& a, Piece& b, double share) {
    a.kinkReduction = std::max(a.kinkReduction, share);
    b.kinkReduction = std::max(b.kinkReduction, share);
}

// Blending by overlap: the move before slows down towards a stop and the next sets off while
// it is still moving, both at half their acceleration, each held to the speed it could reach
// and shed within its own length and to the programmed tolerance. As fast as passing the corner
// at the speed the move before leaves it at; the planner weighs it by half the speed the two
// make along the corner's bisector.
struct Overlap {
    double speed = 0;
    double merit = 0;
};

Overlap OverlapAt(const Piece& a, const Piece& b, double half, double programmed) {
    const double accelerationA = Acceleration(a) / 2;
    const double accelerationB = Acceleration(b) / 2;
    const double reachA = std::min(std::sqrt(accelerationA * a.length), a.velocity);
    const double reachB = std::min(std::sqrt(accelerationB * b.length), b.velocity);
    const double time = std::min(std::min(a.length / reachA, b.length / reachB),
                                 std::max(reachA / accelerationA, reachB / accelerationB));
    double speedA = std::min(reachA, time * accelerationA);
    double speedB = std::min(reachB, time * accelerationB);
    if (programmed > 0 && std::cos(half) > std::sin(1e-3)) {
        const double bound = 2 * std::sqrt(accelerationA * programmed / std::cos(half));
        speedA = std::min(speedA, bound);
        speedB = std::min(speedB, bound);
    }
    return {std::min(speedA, speedB), std::sin(half) * (speedA + speedB) / 4};
}

// The square of how far `p` lies from the line from `a` to `b`.
double SquaredDistanceToLine(const Point& p, const Point& a, const Point& b) {
    const Vector ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const double t = std::clamp(Dot(ap, ab) / Dot(ab, ab), 0.0, 1.0);
    const Vector off{ap.x - ab.x * t, ap.y - ab.y * t, ap.z - ab.z * t};
    return Dot(off, off);
}

// The last of the moves from `first` on that the controller runs as one line (see Move's
// joinTolerance): it takes the next straight feed as long as the ends of those it has taken
// stay within the tolerance of the line to the next one's end.
std::size_t JoinedUpTo(std::span<const Move> moves, std::size_t first) {
    const Move& head = moves[first];
    const auto joins = [&](const Move& move) {
        return move.kind == MoveKind::Feed && move.pathMode == PathMode::Blend && !move.otherAxes &&
               move.feedRate == head.feedRate && move.joinTolerance == head.joinTolerance;
    };
    if (head.joinTolerance <= 0 || !joins(head)) return first;
    const double tolerance = static_cast<double>(head.joinTolerance) * head.joinTolerance;
    std::size_t last = first;
    while (last + 1 < moves.size() && last + 1 - first < kMostJoined && joins(moves[last + 1])) {
        const Point& end = moves[last + 1].end;
        const Vector way{end.x - head.start.x, end.y - head.start.y, end.z - head.start.z};
        if (Dot(way, way) <= kNoLength * kNoLength) break;
        for (std::size_t k = first; k <= last; ++k) {
            if (SquaredDistanceToLine(moves[k].end, head.start, end) > tolerance) return last;
        }
        ++last;
    }
    return last;
}

std::vector<Segment> Segments(std::span<const Move> moves, const Machine& machine) {
    std::vector<Segment> segments;
    segments.reserve(moves.size());
    std::optional<Piece> held;  // the move whose end waits for the next
    double heldLength = 0;      // what is left of it after rounding the corner before it
    const auto release = [&](double endCap) {
        if (held) Add(segments, *held, heldLength, endCap, machine);
        held.reset();
    };
    // The planner's queue runs dry: at the end, and where the controller waits (a dwell). A
    // move left there still set to blend keeps half its acceleration, kept for a blend that
    // never comes.
    const auto drain = [&] {
        if (held && moves[held->move].pathMode == PathMode::Blend) held->blendShare = 0.5;
        release(0);
    };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move& move = moves[i];
        if (move.kind == MoveKind::Dwell) {
            drain();
            segments.push_back({i, i, 0, 0, 1, 0, move.seconds, false});
            continue;
        }
        const std::size_t last = JoinedUpTo(moves, i);
        Move joined = move;
        joined.end = moves[last].end;
        Piece piece = MakePiece(joined, i, machine);
        piece.lastMove = last;
        i = last;
        if (piece.length <= kNoLength) continue;
        double length = piece.length;
        if (held) {
            const PathMode mode = moves[held->move].pathMode;
            const double cosine = Dot(held->endDirection, piece.startDirection);
            const double speed = std::min(held->velocity, piece.velocity);
            const double kink = KinkScale(*held, piece, machine);
            if (mode == PathMode::ExactStop || held->rapid != piece.rapid ||
                cosine < kSharpCorner) {
                release(0);
            } else if (kink < kKinkRatio) {
                // Tangent enough to pass at speed, the acceleration spent on the kink taken
                // from both.
                ShareKink(*held, piece, kink);
                release(speed);
            } else if (mode == PathMode::ExactPath) {
                // A stop, yet the planner has already taken the kink's share from both.
                ShareKink(*held, piece, kKinkRatio);
                release(0);
            } else {
                const double kinkSpeed = speed * kKinkRatio / kink;
                const std::optional<Rounding> rounding =
                    Round(*held, piece, cosine,
                          BlendTolerance(moves[held->move].blendTolerance, *held, piece),
                          heldLength, length, machine);
                const double half = (std::numbers::pi - std::acos(std::min(cosine, 1.0))) / 2;
                const Overlap overlap =
                    OverlapAt(*held, piece, half, moves[held->move].blendTolerance);
                const double arcSpeed = rounding ? rounding->arc.velocity : 0;
                if (overlap.merit > std::max(kinkSpeed, arcSpeed)) {
                    held->blendShare = piece.blendShare = 0.5;
                    release(overlap.speed);
                } else if (kinkSpeed >= arcSpeed) {
                    ShareKink(*held, piece, kKinkRatio);
                    release(kinkSpeed);
                } else {
                    heldLength -= rounding->cut;
                    length -= rounding->cut;
                    // What is left of a line before the arc goes if the arc's speed would pass
                    // it within a few servo cycles: the arc takes its place.
                    if (!held->arc &&
                        heldLength < kGapCycles * machine.servoPeriod * rounding->arc.velocity) {
                        heldLength = 0;
                    }
                    release(HUGE_VAL);
                    if (rounding->arc.length > kNoLength) segments.push_back(rounding->arc);
                }
            }
        }
        held = piece;
        heldLength = length;
    }
    drain();
    return segments;
}

}  // namespace

CycleTime EstimateCycleTime(std::span<const Move> moves, const Machine& machine) {
    std::vector<Segment> segments = Segments(moves, machine);
    const std::size_t n = segments.size();
    // Backwards: the speed at each end from which the rest can still slow down in time, and
    // from which the planner could stop within the moves it looks ahead at.
    std::vector<double> end(n, 0);
    const auto depth = static_cast<std::size_t>(std::max(machine.lookAhead, 1));
    double window = 0;  // twice the speed² the next `depth` segments can shed
    double next = 0;
    for (std::size_t k = n; k-- > 0;) {
        const Segment& s = segments[k];
        double cap = std::min(s.endCap, s.velocity);
        if (k + 1 < n) {
            const Segment& after = segments[k + 1];
            cap = std::min({cap, after.velocity,
                            std::sqrt(next * next + 2 * after.acceleration * after.length),
                            std::sqrt(window)});
        } else {
            cap = 0;
        }
        end[k] = s.seconds > 0 ? 0 : cap;
        next = end[k];
        window += 2 * s.acceleration * s.length;
        if (k + depth < n) {
            const Segment& out = segments[k + depth];
            window = std::max(0.0, window - 2 * out.acceleration * out.length);
        }
    }
    CycleTime time;
    time.moveSeconds.assign(moves.size(), 0);
    double start = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Segment& s = segments[k];
        double seconds = s.seconds;
        if (s.length > 0) {
            const double v1 =
                std::min(end[k], std::sqrt(start * start + 2 * s.acceleration * s.length));
            seconds = Seconds(s.length, start, v1, s.velocity, s.acceleration);
            start = v1;
        } else {
            start = 0;
        }
        time.seconds += seconds;
        if (s.rapid) time.rapidSeconds += seconds;
        if (s.lastMove == s.move) {
            time.moveSeconds[s.move] += seconds;
        } else {
            double length = 0;
            for (std::size_t m = s.move; m <= s.lastMove; ++m) length += MoveLength(moves[m]);
            for (std::size_t m = s.move; m <= s.lastMove; ++m) {
                time.moveSeconds[m] += seconds * MoveLength(moves[m]) / length;
            }
        }
    }
    return time;
}

}  // namespace gcode
