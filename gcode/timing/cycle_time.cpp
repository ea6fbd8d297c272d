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
    double acceleration = 0;        // mm/s², along the path
    double cornerAcceleration = 0;  // mm/s², across the path where a corner is rounded
    // The share of its acceleration a move gives up to kinks at its ends: the larger of the two.
    double kinkReduction = 0;
    bool rapid = false;
    bool arc = false;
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
        const double acceleration = PlaneBound(machine, move.plane, &AxisLimits::acceleration);
        const double radius = std::min(move.startRadius, move.endRadius);
        piece.velocity =
            std::min({requested, PlaneBound(machine, move.plane, &AxisLimits::velocity),
                      std::sqrt(kNormalShare * acceleration * radius)});
        piece.acceleration = kTangentialShare * acceleration;
        piece.cornerAcceleration = acceleration;
    } else {
        const Vector u =
            Unit({move.end.x - move.start.x, move.end.y - move.start.y, move.end.z - move.start.z});
        piece.startDirection = piece.endDirection = u;
        piece.velocity = std::min(requested, Bound(machine, u, &AxisLimits::velocity));
        piece.acceleration = Bound(machine, u, &AxisLimits::acceleration);
        piece.cornerAcceleration = piece.acceleration;
    }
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

void Add(std::vector<Segment>& segments, const Piece& piece, double length, double endCap,
         const Machine& machine) {
    if (length <= kNoLength) return;
    const double sampled = length / (machine.servoPeriod * kMinimumCycles);
    segments.push_back({piece.move, piece.lastMove, length, std::min(piece.velocity, sampled),
                        piece.acceleration * (1 - piece.kinkReduction), endCap, 0, piece.rapid});
}

// The corner between `a` and `b` rounded by an arc within `tolerance` (0: none), using at most
// `reach` of each: how far back along each line it starts, and the arc's segment.
struct Rounding {
    double cut = 0;
    Segment arc;
};

Rounding Round(const Piece& a, const Piece& b, double cosine, double tolerance, double reach,
               const Machine& machine) {
    const double turn = std::acos(std::clamp(cosine, -1.0, 1.0));  // how far the path turns
    const double half = (std::numbers::pi - turn) / 2;             // half the inner angle
    const double acceleration = kNormalShare * std::min(a.cornerAcceleration, b.cornerAcceleration);
    const double wanted = std::min(a.velocity, b.velocity);
    double radius = wanted * wanted / acceleration;
    if (tolerance > 0) {
        radius = std::min(radius, tolerance * std::sin(half) / (1 - std::sin(half)));
    }
    radius = std::min(radius, reach * std::tan(half));
    Rounding rounding;
    rounding.cut = radius / std::tan(half);
    const double length = radius * turn;
    const double velocity = std::min({wanted, std::sqrt(acceleration * radius),
                                      length / (machine.servoPeriod * kMinimumCycles)});
    rounding.arc = {a.lastMove,
                    a.lastMove,
                    length,
                    velocity,
                    kTangentialShare * std::min(a.acceleration, b.acceleration),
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

double Distance(const Point& a, const Point& b) {
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

// How far `p` lies from the line from `a` to `b`.
double DistanceToLine(const Point& p, const Point& a, const Point& b) {
    const Vector ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const double t = std::clamp(Dot(ap, ab) / Dot(ab, ab), 0.0, 1.0);
    return Distance(p, {a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t});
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
    std::size_t last = first;
    while (last + 1 < moves.size() && last + 1 - first < kMostJoined && joins(moves[last + 1])) {
        const Point& end = moves[last + 1].end;
        if (Distance(head.start, end) <= kNoLength) break;
        for (std::size_t k = first; k <= last; ++k) {
            if (DistanceToLine(moves[k].end, head.start, end) > head.joinTolerance) return last;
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
        if (held && moves[held->move].pathMode == PathMode::Blend) held->acceleration /= 2;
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
                const Rounding rounding =
                    Round(*held, piece, cosine,
                          BlendTolerance(moves[held->move].blendTolerance, *held, piece),
                          std::min(heldLength, length / 2), machine);
                if (rounding.arc.velocity < kinkSpeed) {
                    ShareKink(*held, piece, kKinkRatio);
                    release(kinkSpeed);
                } else {
                    heldLength -= rounding.cut;
                    length -= rounding.cut;
                    // What is left of the move before the arc goes if the arc's speed would pass
                    // it within a few servo cycles: the arc takes its place.
                    if (heldLength < kGapCycles * machine.servoPeriod * rounding.arc.velocity) {
                        heldLength = 0;
                    }
                    release(HUGE_VAL);
                    if (rounding.arc.length > kNoLength) segments.push_back(rounding.arc);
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
