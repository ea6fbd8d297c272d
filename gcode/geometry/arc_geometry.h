// The geometry of moves, arcs above all: where an R arc has its centre, how far an arc turns,
// where the tool is partway along it, how long it is and how far it reaches. One unit for the
// reader, the figures and the preview, so that they agree on every arc. Pure; angles in radians,
// counter-clockwise from the plane's first axis towards its second.
//
// An arc is the path LinuxCNC's motion planner makes of it: the radius changes evenly with the
// angle from the start radius to the end radius (a spiral when they differ), and the coordinate
// across the plane changes evenly too (a helix). Its end counts as its start, making a full
// circle, when the two lie within 1e-8 of the program's unit in the plane, or when the end lies
// on the start's ray from the centre.
//
//   RadiusArcCentre({10, 0}, {20, 0}, 5, clockwise, 0.00127)      -> (15, 0)
//   ArcSweep({0, 0}, {0, -0.0}, {10, 0}, counter-clockwise, 1)    -> 2π, a full circle
//   the counter-clockwise spiral from (0, 0) about (0.5, 0) to (1.02, 0):
//     PointOnArc(arc, 0.5) -> (0.5, -0.51, 0), MoveLength -> 1.60234, ArcBounds y min -0.51004
//     (a little beyond the radius at the bottom, 0.51: the spiral still widens there)
#pragma once

#include <optional>

#include "gcode/geometry/move.h"

namespace gcode {

// A point in an arc's plane: its coordinates along the plane's first and second axes.
struct PlanePoint {
    double first = 0;
    double second = 0;
};

PlanePoint InPlane(const Point& point, Plane plane);
// The coordinate across the plane: Z for XY, Y for ZX, X for YZ.
double Across(const Point& point, Plane plane);
Point FromPlane(PlanePoint point, double across, Plane plane);

// The centre of an arc of radius |r| from `from` to `to` (which differ): on the perpendicular
// bisector of the chord, on the side that makes a positive r turn at most half a circle and a
// negative one at least half. None when |r| falls short of half the chord by more than `reach`;
// within that it makes a half circle.
std::optional<PlanePoint> RadiusArcCentre(const PlanePoint& from, const PlanePoint& to, double r,
                                          bool clockwise, double reach);

// How far an arc from `from` to `to` about `centre` turns in its direction, in (0, 2π], as the
// controller decides it; `millimetresPerUnit` is the program's unit, which its tolerance of
// 1e-8 units is measured in.
double ArcSweep(const PlanePoint& from, const PlanePoint& to, const PlanePoint& centre,
                bool clockwise, double millimetresPerUnit);

// The angle of an arc's start seen from its centre.
double StartAngle(const Move& arc);

// Where the tool is at the fraction t (0 to 1) of an arc's turn: the start at 0, the end at 1.
Point PointOnArc(const Move& arc, double t);

// The distance the tool centre travels in mm: straight, or along the arc, spiral or helix.
double MoveLength(const Move& move);

// The length of an arc's path in its own plane, leaving out the change across it.
double LengthInPlane(const Move& arc);

// The smallest box that holds the whole of an arc, its ends included.
Bounds ArcBounds(const Move& arc);

}  // namespace gcode
