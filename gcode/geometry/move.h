// The tool moves a program commands, as values: where each starts and ends, in mm, and for an
// arc the centre it turns about and how far it turns. The reader makes them; the geometry of
// arcs (arc_geometry.h), the figures and the preview read them.
//
//   G17 G2 X20 Y0 I5 J0 from (10, 0, 0), F100 ->
//     {ArcClockwise, XY, start (10,0,0), end (20,0,0), centre (15,0,0), radii 5 and 5,
//      sweep π, 100 mm/min}
#pragma once

#include <cstdint>

namespace gcode {

struct Point {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct Bounds {
    Point min;
    Point max;
};

// A dwell stays where the tool is for a time; it has no length.
enum class MoveKind : std::uint8_t { Rapid, Feed, ArcClockwise, ArcCounterClockwise, Dwell };

// The plane an arc turns in, named by its two axes in the order that makes a right-handed
// turn from the first towards the second counter-clockwise (G17 XY, G18 ZX, G19 YZ); the third
// axis, across the plane, changes evenly along the arc and makes a helix.
enum class Plane : std::uint8_t { XY, ZX, YZ };

// How the controller joins a move to the next, as the program's G61.1, G61 and G64 set it: it
// stops at the end (exact stop), keeps to the path and stops at every corner that is not
// tangent (exact path), or rounds corners within a tolerance (blending, the mode a program
// starts in).
enum class PathMode : std::uint8_t { ExactStop, ExactPath, Blend };

struct Move {
    MoveKind kind = MoveKind::Rapid;
    Plane plane = Plane::XY;  // arcs only
    // The move also turns a rotary axis (A B C), which no figure shows.
    bool otherAxes = false;
    PathMode pathMode = PathMode::Blend;
    std::uint32_t line = 0;  // 1-based line of the program text
    Point start;
    Point end;
    // Arcs only. The centre lies in the plane through the start; the distance from it to the
    // start and to the end may differ a little, and the radius then changes evenly along the
    // turn (a spiral). The sweep is the angle turned in the arc's own direction, in (0, 2π]:
    // 2π for a full circle.
    Point centre;
    double startRadius = 0;
    double endRadius = 0;
    double sweep = 0;
    double feedRate = 0;  // mm/min, whatever the feed mode; 0 for rapids, whose rate the machine
                          // decides, and for dwells
    double seconds = 0;   // dwells only
    // Blending: how far, in mm, the path may leave a corner (G64 P); 0 when no P bounds it.
    // Tolerances are kept as floats, which hold any a program gives, so a move stays 128 bytes.
    float blendTolerance = 0;
    // Joining: straight feeds at one feed rate whose points all lie within this many mm of the
    // line from the first's start to the last's end run as that one line (G64 Q, or P without
    // Q); 0 joins none.
    float joinTolerance = 0;
};

inline bool IsArc(const Move& move) {
    return move.kind == MoveKind::ArcClockwise || move.kind == MoveKind::ArcCounterClockwise;
}

}  // namespace gcode
