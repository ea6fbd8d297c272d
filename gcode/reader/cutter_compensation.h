// Cutter radius compensation (G40, G41, G42, G41.1, G42.1) as LinuxCNC's interpreter makes it:
// with G41 the tool keeps its radius to the left of the programmed path, with G42 to the
// right, and the reader gives the moves of the tool's centre, in the XY plane or, where the
// controller allows it too, the ZX plane. Every geometry the controller refuses is refused.
//
// The moves it makes, in the plane of compensation:
// - the entry, the first move with compensation on, ends a radius beside its programmed end,
//   square to the line from where the tool stands (an entry arc: on a new centre, so that it
//   ends tangent to the programmed arc); it must be longer than the radius;
// - an arc keeps its centre, its radius one tool radius larger or smaller;
// - at a convex corner the tool goes round the programmed corner on an arc of the tool's
//   radius (a G0 goes straight to where the arc would end);
// - at a concave corner the end of the move before (and of the moves across the plane that
//   followed it) is moved back to where the two offset paths meet, line or arc; a corner the
//   tool cannot reach without cutting back along that move is refused, and so is an arc the
//   tool does not fit inside;
// - within 0.05 radian of straight on there is neither: the next move starts where the last
//   ended;
// - after G40 the next move goes from where the tool is to the programmed point, and must be
//   straight.
// Many settings may not change while compensation is on (tools, tool lengths, offsets,
// coordinate systems, planes, path control, canned cycles, homes); RefusedWhileOn names them.
// What the controller takes but this reader does not is a problem that says so: an arc of more
// than one turn, a pause (M0, M1, M60) while it offsets, a lathe tool's orientation, M72
// turning it on or off, and turning it on again before the tool has left the offset path.
//
// Worked example: G41 with a tool of radius 1 mm from (0, 0):
//   G1 X10 Y0  -> a feed to (10, 1): the entry ends a radius to the left of X10 Y0
//   G1 Y10     -> turning left is a concave corner for G41: the move before now ends at
//                 (9, 1), and this one goes from there to (9, 10)
//   G1 X20     -> turning right is convex: an arc clockwise about (10, 10) from (9, 10) to
//                 (10, 11), then a feed to (20, 11)
//   G40 G1 X30 -> from (20, 11) to (30, 10)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gcode/geometry/arc_geometry.h"
#include "gcode/geometry/move.h"
#include "gcode/reader/block.h"
#include "gcode/reader/tool.h"

namespace gcode {

class CutterCompensation {
  public:
    // G40, G41 or G42 (D a tool number, or the tool in the spindle without D), G41.1 or G42.1
    // (D the diameter, in the program's units): turns compensation on or off, or says why
    // not. `programmed` is where the program has the tool; `plane` the plane in force;
    // `moves` those made so far, the last of which G40 lets end where their offset ends.
    std::optional<LineProblem> Turn(const Block& block, const CodeEntry& code,
                                    const ToolTable& tools, int toolInSpindle, Plane plane,
                                    double millimetresPerUnit, const Point& programmed,
                                    const std::vector<Move>& moves);

    // G41 or G42 in force, whatever the radius: many settings may not change.
    bool On() const { return side_ != Side::None; }
    // G41: the tool left of the path; else G42 while On().
    bool Left() const { return side_ == Side::Left; }
    // Compensation with a radius: the moves are offset.
    bool Offsets() const { return On() && radius_ > 0; }
    // The tool's place, which differs from the programmed one while it offsets and after it,
    // until the next move.
    const std::optional<Point>& ToolPlace() const { return tool_; }

    // A G0 or G1, or a G2 or G3, from `move.start` (the programmed point) to `move.end`,
    // offset and added to `moves` with any corner arc. Only while Offsets().
    std::optional<LineProblem> Straight(const Move& move, std::vector<Move>& moves);
    std::optional<LineProblem> Arc(const Move& move, std::vector<Move>& moves);

    // What the line may not do with compensation on before its own G40 to G42 run: change the
    // tool (M6) or the plane.
    std::optional<LineProblem> RefusedBeforeTurn(const Block& block, Plane plane) const;
    // What the line may not do with compensation on: `motion` is the motion it makes, if any,
    // `activeSystem` the coordinate system in force (0 for G54). Checked after the line's own
    // G40 to G42.
    std::optional<LineProblem> RefusedWhileOn(const Block& block, std::optional<Code> motion,
                                              std::size_t activeSystem) const;
    // Whether an arc may move now: not as the first move after compensation ends.
    std::optional<LineProblem> RefusedArc() const;
    // After compensation ended, the line's moves `added` leave from ToolPlace(): the first that
    // moves starts there; a straight one allows arcs again.
    void Leave(std::span<Move> added);

  private:
    enum class Side : std::uint8_t { None, Left, Right };

    // Why the held-back moves cannot end at `to` in the plane: the first would turn back.
    std::optional<LineProblem> RefusedHeldBackEnd(PlanePoint to,
                                                  const std::vector<Move>& moves) const;
    // Moves the end of the held-back moves to `to` in the plane, as the controller does when a
    // concave corner is found, after checking that none turns back.
    std::optional<LineProblem> MoveHeldBackEnd(PlanePoint to, std::vector<Move>& moves);
    std::optional<PlanePoint> ArcLineCorner(const Move& arc, PlanePoint programmedStart,
                                            double towards) const;
    // With G41 the tool is inside a counter-clockwise arc, with G42 inside a clockwise one.
    bool ToolInside(bool counterClockwise) const;
    // The moves from here on are held back: the next to be added, whose programmed direction
    // (straight) or turn (arc) is given, and those across the plane after it.
    void Hold(const std::vector<Move>& moves, PlanePoint direction, double turn);
    const Move* HeldArc(const std::vector<Move>& moves) const;
    // An arc's radii and turn, after its ends moved.
    void Reshape(Move& arc) const;
    Move ArcMove(const Move& like, const Point& start, PlanePoint end, double across,
                 PlanePoint centre) const;
    // Round a convex corner, from the tool about the programmed corner, at the tool's height.
    Move CornerArc(const Move& like, PlanePoint corner, PlanePoint end) const;

    Side side_ = Side::None;
    double radius_ = 0;  // mm
    Plane plane_ = Plane::XY;
    bool firstMove_ = true;
    bool arcNotAllowed_ = false;
    std::optional<Point> tool_;
    // The moves from `heldBack_` on may still have their end moved by the next corner: the
    // last move in the plane and the moves across it that came after; `direction_` is the
    // programmed direction of the first (or `heldTurn_` its programmed turn, for an arc),
    // `start_` where it started.
    std::size_t heldBack_ = 0;
    PlanePoint direction_;
    double heldTurn_ = 0;
    std::optional<PlanePoint> start_;
};

}  // namespace gcode
