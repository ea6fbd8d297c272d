/*
 * Offsets programmed lines and arcs in the XY or ZX plane by the tool radius to one side,
 * appending the tool's path to a caller's move list. Turn handles G40 to G42, the Refused checks
 * test blocks against the active compensation, and Straight and Arc add each offset move. The end
 * of the last added move stays provisional: heldBack_ indexes it. When the next move learns
 * whether their shared corner is concave or convex, it either pulls that end back to where the two
 * offset paths meet, or leaves it and adds a corner arc. Leave then gives the first move after G40
 * the tool's point.
 */
#include "gcode/reader/cutter_compensation.h"

#include <cmath>
#include <numbers>
#include <string>

namespace gcode {

namespace {

using K = ProblemKind;
using G = ModalGroup;

constexpr double kPi = std::numbers::pi;
// Within this angle of straight on a corner is neither convex nor concave, in radians.
constexpr double kStraightOn = 0.05;
// A cosine smaller than this is taken as zero.
constexpr double kEqual = 0.0001;

LineProblem Refused(ProblemKind kind, std::string message) {
    return {kind, std::move(message)};
}

PlanePoint Along(PlanePoint from, double angle, double distance) {
    return {from.first + distance * std::cos(angle), from.second + distance * std::sin(angle)};
}

// Relies on the canned cycles G73 and G81 to G89 lying together in Code's order, from
// ChipBreakDrill to BoreDwell.
bool IsCycle(Code code) {
    return code >= Code::ChipBreakDrill && code <= Code::BoreDwell;
}

// How far an arc about `centre` turns from `from` to `to`, counter-clockwise positive, a whole
// turn when the two lie at the same angle.
double Turned(PlanePoint from, PlanePoint centre, bool counterClockwise, PlanePoint to) {
    double start = std::atan2(from.second - centre.second, from.first - centre.first);
    double end = std::atan2(to.second - centre.second, to.first - centre.first);
    // Counter-clockwise results lie in (0, 2π] and clockwise ones in [-2π, 0). For example, from
    // angle π/2 to 0 counter-clockwise, end 0 is raised to 2π and the turn is 3π/2. Equal angles
    // give a full ±2π.
    if (counterClockwise) {
        if (end <= start) end += 2 * kPi;
    } else if (start <= end) {
        start += 2 * kPi;
    }
    return end - start;
}

}  // namespace

// Acts on one G40, G41, G41.1, G42 or G42.1. G40 keeps tool_ set when Offsets() holds and a move
// has been made since turning on, so the next move starts beside the path. Turning on takes the
// diameter either from D (G41.1/G42.1, scaled to millimetres) or from the tool table entry named
// by D or by toolInSpindle.
std::optional<LineProblem> CutterCompensation::Turn(const Block& block, const CodeEntry& code,
                                                    const ToolTable& tools, int toolInSpindle,
                                                    Plane plane, double millimetresPerUnit,
                                                    const Point& programmed,
                                                    const std::vector<Move>& moves) {
    if (code.code == Code::CutterRadiusOff) {
        // The move held back ends where its own offset ends: it must still get there.
        if (Offsets() && !firstMove_ && heldBack_ < moves.size()) {
            const PlanePoint end = InPlane(moves[heldBack_].end, plane_);
            if (auto problem = RefusedHeldBackEnd(end, moves)) return problem;
        }
        // The tool stays beside the path until the next move takes it to the programmed point.
        if (!(Offsets() && !firstMove_)) {
            tool_.reset();
        } else {
            // The exit move must be a line (see RefusedArc). Leave lifts this rule once a rapid or
            // feed takes the tool off.
            arcNotAllowed_ = true;
        }
        side_ = Side::None;
        firstMove_ = true;
        return std::nullopt;
    }
    if (plane == Plane::YZ) {
        return Refused(K::WrongPlane, "刀具半径补偿只能用在 XY 平面 G17 或 ZX 平面 G18");
    }
    if (On()) return Refused(K::RepeatedWord, "刀具半径补偿已经打开，要先用 G40 关闭");
    // If tool_ is still set, G40 left the tool beside the path and no move has yet taken it off,
    // since Leave is what clears it.
    if (tool_) {
        return Refused(K::Unsupported, "不支持：关闭刀具半径补偿后不移动就再打开");
    }
    double diameter = 0;
    const std::string name = CodeName(code);
    // Index 1 marks G41.1/G42.1, whose D is a diameter rather than a tool number.
    if (code.index == 1) {
        if (!block.Has('D')) return Refused(K::MissingEndPoint, name + " 要用 D 给出刀具直径");
        if (block.Has('L')) return Refused(K::Unsupported, "不支持：车刀方向 " + name + " L");
        diameter = block.Value('D') * millimetresPerUnit;
    } else {
        int number = toolInSpindle;
        if (block.Has('D')) {
            const double d = block.Value('D');
            // D must be within 0.0001 of a whole number: 3.00005 is taken as tool 3, while 3.2
            // rounds to 3 but is 0.2 away and is refused.
            const double whole = std::floor(d + 0.5);
            if (!(std::fabs(whole - d) < 0.0001)) {
                return Refused(K::BadNumber, name + " 的 D 要是刀号：整数");
            }
            if (whole < 0) return Refused(K::BadNumber, name + " 的 D 不能是负数");
            // The bound of 1e9 keeps the cast to int below in range.
            if (whole > 1e9) return Refused(K::ToolNotInTable, "刀具表里没有这把刀");
            number = static_cast<int>(whole);
        }
        // Tool number 0, whether from D0 or from toolInSpindle, skips the table and leaves the
        // diameter at 0.
        if (number != 0) {
            const std::optional<Tool> found = tools.Find(number, millimetresPerUnit);
            if (!found) {
                return Refused(K::ToolNotInTable, "刀具表里没有 T" + std::to_string(number));
            }
            diameter = found->diameter;
            // A lathe tool, whose controlled point is not its centre.
            if (found->orientation != 0 && found->orientation != 9) {
                if (plane != Plane::ZX) {
                    return Refused(K::WrongPlane, "车刀只能在 ZX 平面 G18 做刀具半径补偿");
                }
                return Refused(K::Unsupported, "不支持：车刀方向的刀具半径补偿");
            }
        }
    }
    // Catches an infinite or not-a-number diameter, from D or from the table, before it reaches
    // radius_.
    if (!std::isfinite(diameter)) return Refused(K::BadNumber, "数字超出范围");
    const bool left = code.code == Code::CutterRadiusLeft;
    // A negative diameter puts the tool on the other side.
    side_ = (diameter < 0) != left ? Side::Left : Side::Right;
    radius_ = std::fabs(diameter) / 2;
    plane_ = plane;
    firstMove_ = true;
    // The programmed point becomes the tool's starting point for the entry move.
    if (Offsets()) tool_ = programmed;
    return std::nullopt;
}

// While compensation is on, refuses M6 and any plane code that names a plane other than the
// current one; restating the same plane passes.
std::optional<LineProblem> CutterCompensation::RefusedBeforeTurn(const Block& block,
                                                                 Plane plane) const {
    if (!On()) return std::nullopt;
    if (block.Holds(Code::ChangeTool, G::ToolChange)) {
        return Refused(K::ModeConflict, "刀具半径补偿打开时不能换刀 M6");
    }
    const CodeEntry* newPlane = block.In(G::Plane);
    if (newPlane != nullptr) {
        const Plane to = newPlane->code == Code::PlaneZX   ? Plane::ZX
                         : newPlane->code == Code::PlaneYZ ? Plane::YZ
                                                           : Plane::XY;
        if (to != plane) return Refused(K::ModeConflict, "刀具半径补偿打开时不能换平面");
    }
    return std::nullopt;
}

// While compensation is on, refuses codes that would change the frame the offsets were built in.
// G10 is refused only for P0 or the P of the active system; activeSystem 0 is G54, so its P is 1.
// A missing P reads as -1, which matches neither.
std::optional<LineProblem> CutterCompensation::RefusedWhileOn(const Block& block,
                                                              std::optional<Code> motion,
                                                              std::size_t activeSystem) const {
    if (!On()) return std::nullopt;
    const auto refused = [](const char* what) {
        return Refused(K::ModeConflict, std::string("刀具半径补偿打开时不能") + what);
    };
    if (block.In(G::ToolLength) != nullptr) return refused("改刀长补偿 G43/G49");
    if (block.In(G::CoordinateSystem) != nullptr) return refused("换坐标系 G54–G59.3");
    if (block.In(G::PathControl) != nullptr) return refused("改路径模式 G61/G64");
    if (motion && IsCycle(*motion)) return refused("用固定循环");
    if (Offsets() && block.Holds(Code::Pause, G::Stop)) {
        return Refused(K::Unsupported, "不支持：刀具半径补偿中的暂停 M0/M1/M60");
    }
    if (const CodeEntry* once = block.In(G::Other)) {
        switch (once->code) {
            case Code::AxisOffsets:
                return refused("用 G92 设坐标");
            case Code::Home:
            case Code::Home2:
                return refused("回 G28/G30");
            case Code::SetOffsets: {
                const double p = block.ValueOr('P', -1);
                if (p == 0 || p == static_cast<double>(activeSystem + 1)) {
                    return refused("用 G10 改当前的坐标系");
                }
                break;
            }
            case Code::Machine:
                if (Offsets()) return refused("用机床坐标 G53");
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

std::optional<LineProblem> CutterCompensation::RefusedArc() const {
    if (arcNotAllowed_) {
        return Refused(K::ModeConflict, "关闭刀具半径补偿 G40 后的第一个移动要走直线");
    }
    return std::nullopt;
}

// Gives the first non-dwell move added after G40 the tool's offset point as its start, then clears
// tool_, so only that move carries the tool back to the programmed path. tool_ must hold a value
// whenever `added` has a non-dwell move. Only a rapid or feed lifts the line-only rule.
void CutterCompensation::Leave(std::span<Move> added) {
    for (Move& move : added) {
        if (move.kind == MoveKind::Dwell) continue;
        move.start = *tool_;
        if (move.kind == MoveKind::Rapid || move.kind == MoveKind::Feed) arcNotAllowed_ = false;
        tool_.reset();
        return;
    }
}

// The tool is on the centre's side when it runs left of a counter-clockwise arc or right of a
// clockwise one.
bool CutterCompensation::ToolInside(bool counterClockwise) const {
    return (side_ == Side::Left) == counterClockwise;
}

// Called just before the move it describes is pushed, so heldBack_ becomes that move's index. The
// direction is used for lines and the turn for arcs; a turn of 0 means no turn check is made.
void CutterCompensation::Hold(const std::vector<Move>& moves, PlanePoint direction, double turn) {
    heldBack_ = moves.size();
    direction_ = direction;
    heldTurn_ = turn;
}

const Move* CutterCompensation::HeldArc(const std::vector<Move>& moves) const {
    return heldBack_ < moves.size() && IsArc(moves[heldBack_]) ? &moves[heldBack_] : nullptr;
}

// Recomputes both radii and the sweep from the arc's current points, after a start or end has
// moved.
void CutterCompensation::Reshape(Move& arc) const {
    const PlanePoint start = InPlane(arc.start, plane_);
    const PlanePoint end = InPlane(arc.end, plane_);
    const PlanePoint centre = InPlane(arc.centre, plane_);
    arc.startRadius = std::hypot(start.first - centre.first, start.second - centre.second);
    arc.endRadius = std::hypot(end.first - centre.first, end.second - centre.second);
    arc.sweep = ArcSweep(start, end, centre, arc.kind == MoveKind::ArcClockwise, 1);
}

// The end takes `across` as its across-plane coordinate, while the centre takes the start's.
Move CutterCompensation::ArcMove(const Move& like, const Point& start, PlanePoint end,
                                 double across, PlanePoint centre) const {
    Move arc = like;
    arc.plane = plane_;
    arc.start = start;
    arc.end = FromPlane(end, across, plane_);
    arc.centre = FromPlane(centre, Across(start, plane_), plane_);
    Reshape(arc);
    return arc;
}

// Builds an arc about the programmed corner from the tool's point to `end`, turning against the
// tool's side (clockwise for Left) at the tool's across-plane height.
Move CutterCompensation::CornerArc(const Move& like, PlanePoint corner, PlanePoint end) const {
    Move arc = like;
    arc.kind = side_ == Side::Left ? MoveKind::ArcClockwise : MoveKind::ArcCounterClockwise;
    return ArcMove(arc, *tool_, end, Across(*tool_, plane_), corner);
}

std::optional<LineProblem> CutterCompensation::RefusedHeldBackEnd(
    PlanePoint to, const std::vector<Move>& moves) const {
    // A move whose new end lies behind its start has been cut back past its length; an arc
    // that would turn further than programmed has gone round past its start.
    if (start_ && heldBack_ < moves.size()) {
        const Move& first = moves[heldBack_];
        if (IsArc(first)) {
            // For an arc, the turn from the held start to the new end is compared with the turn
            // Hold recorded, with 0.001 rad allowed. An entry arc has no start_, so it is never
            // checked.
            const double turned = Turned(*start_, InPlane(first.centre, plane_),
                                         first.kind == MoveKind::ArcCounterClockwise, to);
            if (heldTurn_ != 0 && std::fabs(turned) > std::fabs(heldTurn_) + 0.001) {
                return Refused(K::ArcUnreachable, "凹角处的圆弧：刀具半径补偿后刀具进不去，会过切");
            }
        } else if (direction_.first * (to.first - start_->first) +
                       direction_.second * (to.second - start_->second) <
                   0) {
            // For a line, a negative dot product means the new end went back past the start. For
            // example, direction (1,0), start (0,1) and new end (-0.5,1) give -0.5.
            return Refused(K::ArcUnreachable,
                           "凹角太小：刀具半径补偿后刀具会切回上一段，进不去这个角");
        }
    }
    return std::nullopt;
}

// Sets the held move's end to `to` in the plane, along with both ends of any across-plane-only
// moves pushed after it. Each keeps its own across-plane coordinate, and arcs among them are
// reshaped. Afterwards start_ is `to`, the in-plane start of the next held move.
std::optional<LineProblem> CutterCompensation::MoveHeldBackEnd(PlanePoint to,
                                                               std::vector<Move>& moves) {
    if (auto problem = RefusedHeldBackEnd(to, moves)) return problem;
    for (std::size_t i = heldBack_; i < moves.size(); ++i) {
        Move& move = moves[i];
        move.end = FromPlane(to, Across(move.end, plane_), plane_);
        if (i > heldBack_) move.start = FromPlane(to, Across(move.start, plane_), plane_);
        if (IsArc(move)) Reshape(move);
    }
    start_ = to;
    return std::nullopt;
}

// The concave corner where the offset path of the held-back arc meets the offset line that
// goes from `programmedStart` in the direction `towards`.
std::optional<PlanePoint> CutterCompensation::ArcLineCorner(const Move& arc,
                                                            PlanePoint programmedStart,
                                                            double towards) const {
    const PlanePoint centre = InPlane(arc.centre, plane_);
    const PlanePoint end = InPlane(arc.end, plane_);
    const bool counterClockwise = arc.kind == MoveKind::ArcCounterClockwise;
    const double radius = std::hypot(centre.first - end.first, centre.second - end.second);
    const double normal = counterClockwise ? towards + kPi / 2 : towards - kPi / 2;
    const double phi =
        std::atan2(centre.second - programmedStart.second, centre.first - programmedStart.first);
    const bool inside = ToolInside(counterClockwise);
    // programmedRadius undoes the offset: the held arc's radius plus r if the tool ran inside,
    // minus r if outside. d is then the centre's signed distance from the programmed line along
    // its normal, and l is the cosine of the meeting angle on the offset circle. When |l| > 1 the
    // line misses the circle.
    const double programmedRadius = inside ? radius + radius_ : radius - radius_;
    const double d = programmedRadius * std::cos(normal - phi);
    const double l = (inside ? d - radius_ : d + radius_) / radius;
    if (l > 1 || l < -1) return std::nullopt;
    // The sign in front of acos picks one of the two meeting points, based on whether the tool ran
    // inside and which way the arc turns. The point is placed at the held arc's own radius from
    // its centre.
    const double angle = (inside == counterClockwise ? -std::acos(l) : std::acos(l)) + normal + kPi;
    return Along(centre, angle, radius);
}

// Appends the offset of one programmed line and settles the corner it makes with the held move;
// tool_ moves to the new end. The first move after turning on is the entry and has no corner.
std::optional<LineProblem> CutterCompensation::Straight(const Move& move,
                                                        std::vector<Move>& moves) {
    const PlanePoint programmedStart = InPlane(move.start, plane_);
    const PlanePoint programmedEnd = InPlane(move.end, plane_);
    const PlanePoint current = InPlane(*tool_, plane_);
    const double across = Across(move.end, plane_);
    const double toLeft = side_ == Side::Left ? kPi / 2 : -kPi / 2;
    Move offset = move;
    offset.start = *tool_;

    if (firstMove_) {
        // The entry: square to the line from the tool to the programmed end, a radius off it.
        const double distance =
            std::hypot(programmedEnd.first - current.first, programmedEnd.second - current.second);
        if (distance <= radius_) {
            return Refused(K::ArcUnreachable, "刀具半径补偿的切入移动要比刀具半径长");
        }
        const double angle =
            std::atan2(programmedEnd.second - current.second, programmedEnd.first - current.first) +
            toLeft;
        offset.end = FromPlane(Along(programmedEnd, angle, radius_), across, plane_);
        firstMove_ = false;
        start_ = current;
        // start_ is the tool's point before the entry, so a later corner can test the entry's
        // moved end against it.
        Hold(moves, {std::cos(angle), std::sin(angle)}, 0);
        moves.push_back(offset);
        tool_ = offset.end;
        return std::nullopt;
    }

    if (programmedEnd.first == programmedStart.first &&
        programmedEnd.second == programmedStart.second) {
        // Across the plane only: it waits with the move before for the next corner.
        offset.end = FromPlane(current, across, plane_);
        moves.push_back(offset);
        tool_ = offset.end;
        return std::nullopt;
    }

    // theta: from the programmed point to the tool, square to the last move; alpha: the
    // direction of this one; beta: how far the path turns away from the tool's side, less a
    // right angle.
    double theta =
        std::atan2(current.second - programmedStart.second, current.first - programmedStart.first);
    double alpha = std::atan2(programmedEnd.second - programmedStart.second,
                              programmedEnd.first - programmedStart.first);
    double beta = 0;
    // Worked with Left after a line along +x, so theta is π/2. Going on along +x gives beta 0. A
    // left turn to π/2 gives -π/2, which is concave (the tool's side). A right turn to -π/2 gives
    // π/2, which is convex. Adding 2π keeps the two angles in order where atan2 wraps.
    if (side_ == Side::Left) {
        if (theta < alpha) theta += 2 * kPi;
        beta = theta - alpha - kPi / 2;
    } else {
        if (alpha < theta) alpha += 2 * kPi;
        beta = alpha - theta - kPi / 2;
    }
    // end and cornerEnd are the programmed end and start, each moved r to the tool's side of this
    // line.
    const PlanePoint end = Along(programmedEnd, alpha + toLeft, radius_);
    const PlanePoint cornerEnd = Along(programmedStart, alpha + toLeft, radius_);
    const Move* heldArc = HeldArc(moves);
    // Over the top of an arc the tool went round outside, the corner counts as concave: the
    // tool stays on this side rather than loop round.
    const bool concave = beta < -kStraightOn || beta > kPi + kStraightOn ||
                         (beta > kPi - kStraightOn && heldArc != nullptr &&
                          !ToolInside(heldArc->kind == MoveKind::ArcCounterClockwise));
    if (concave) {
        PlanePoint from;
        if (heldArc == nullptr) {
            // Pulls back along the previous line by r/tan(half the corner). For a 90° left turn,
            // beta -π/2 gives halfCorner π/4 and a pullback of r, so from (10,1) with r 1 the
            // corner is (9,1). A full reversal, beta -π, gives halfCorner 0.
            const double halfCorner = (beta + kPi) / 2;
            if (halfCorner == 0) {
                return Refused(K::ArcUnreachable, "刀具半径补偿进不了零度的凹角");
            }
            from = Along(current, theta + toLeft, radius_ / std::tan(halfCorner));
        } else {
            const auto corner = ArcLineCorner(*heldArc, programmedStart, alpha);
            if (!corner) {
                return Refused(K::ArcUnreachable,
                               "圆弧接直线的凹角：刀具半径补偿后刀具进不去，会过切");
            }
            from = *corner;
        }
        // The held move's end and this line's start both become the meeting point.
        if (auto problem = MoveHeldBackEnd(from, moves)) return problem;
        offset.start = FromPlane(from, Across(*tool_, plane_), plane_);
    } else if (beta > kStraightOn) {
        // Convex: round the programmed corner at the tool's height, or straight there in G0.
        if (auto problem = MoveHeldBackEnd(current, moves)) return problem;
        Move corner = move;
        corner.start = *tool_;
        if (move.kind == MoveKind::Rapid) {
            corner.end = FromPlane(cornerEnd, Across(*tool_, plane_), plane_);
        } else {
            corner = CornerArc(move, programmedStart, cornerEnd);
        }
        // The rotary axes turn on the corner, as on the controller.
        offset.otherAxes = false;
        // Pushed before Hold, so the corner is never the held move and its end never moves.
        moves.push_back(corner);
        offset.start = corner.end;
        start_ = cornerEnd;
    } else {
        // Within kStraightOn of straight on, the held end is left where it is.
        start_ = current;
    }
    offset.end = FromPlane(end, across, plane_);
    // The held direction is the programmed vector, unnormalised; only the sign of its dot product
    // is used later.
    Hold(moves,
         {programmedEnd.first - programmedStart.first,
          programmedEnd.second - programmedStart.second},
         0);
    moves.push_back(offset);
    tool_ = offset.end;
    return std::nullopt;
}

// Appends the offset of one programmed arc. Its end is moved r towards the centre when the tool is
// inside and away otherwise, so the offset arc keeps the programmed centre. As in Straight, the
// first move is an entry, and each later one settles the corner it makes with the held move.
std::optional<LineProblem> CutterCompensation::Arc(const Move& move, std::vector<Move>& moves) {
    const PlanePoint programmedStart = InPlane(move.start, plane_);
    const PlanePoint programmedEnd = InPlane(move.end, plane_);
    const PlanePoint centre = InPlane(move.centre, plane_);
    const PlanePoint current = InPlane(*tool_, plane_);
    const bool counterClockwise = move.kind == MoveKind::ArcCounterClockwise;
    const bool inside = ToolInside(counterClockwise);
    const double across = Across(move.end, plane_);
    if (move.sweep > 2 * kPi) {
        return Refused(K::Unsupported, "不支持：刀具半径补偿下的多圈圆弧 P");
    }
    const double arcRadius =
        std::hypot(centre.first - programmedEnd.first, centre.second - programmedEnd.second);
    // Inside an arc whose radius is no more than r, the offset circle would have zero or negative
    // radius.
    if (inside && arcRadius <= radius_) {
        return Refused(K::ArcUnreachable, "刀具半径补偿：刀具半径不小于圆弧半径，进不去");
    }
    // The end a radius off the programmed end, towards the centre with the tool inside.
    const double outward =
        std::atan2(programmedEnd.second - centre.second, programmedEnd.first - centre.first);
    const PlanePoint end = Along(programmedEnd, inside ? outward + kPi : outward, radius_);
    Move offset = move;
    offset.start = *tool_;

    if (firstMove_) {
        // The entry arc keeps its end tangent to the programmed arc: a new centre on the line
        // from the end to the programmed centre, as far from the tool as from the end.
        if (std::hypot(programmedEnd.first - current.first,
                       programmedEnd.second - current.second) <= radius_) {
            return Refused(K::ArcUnreachable, "刀具半径补偿的切入圆弧要比刀具半径长");
        }
        const double half = std::hypot(current.first - end.first, current.second - end.second) / 2;
        const double towardsCentre =
            std::atan2(centre.second - end.second, centre.first - end.first);
        const double corner =
            std::atan2(current.second - end.second, current.first - end.first) - towardsCentre;
        if (std::fabs(std::cos(corner)) < kEqual) {
            return Refused(K::ArcUnreachable, "刀具半径补偿：刀具半径不小于圆弧半径，进不去");
        }
        // entryCentre lies on the line from the end towards the programmed centre, at
        // half/cos(corner), where it is as far from the tool as from the end. A chord square to
        // that line (cosine below kEqual) has no such centre.
        const PlanePoint entryCentre = Along(end, towardsCentre, half / std::cos(corner));
        firstMove_ = false;
        // With no start_, the entry arc's end is not checked when a later corner moves it.
        start_.reset();
        Hold(moves, {}, Turned(current, entryCentre, counterClockwise, end));
        moves.push_back(ArcMove(offset, *tool_, end, across, entryCentre));
        tool_ = moves.back().end;
        return std::nullopt;
    }

    const double toLeft = side_ == Side::Left ? kPi / 2 : -kPi / 2;
    // theta: the direction the tool was going; alpha: the arc's at its start; beta: how far
    // the path turns away from the tool's side, within -90° to 270°.
    const double theta =
        std::atan2(current.second - programmedStart.second, current.first - programmedStart.first) -
        toLeft;
    double delta =
        std::atan2(centre.second - programmedStart.second, centre.first - programmedStart.first);
    const double alpha = counterClockwise ? delta - kPi / 2 : delta + kPi / 2;
    // Worked with Left after a line along +x, so theta is 0. A counter-clockwise arc whose centre
    // is straight above its start (delta π/2) starts along alpha 0, giving beta 0. beta is brought
    // into -π/2..3π/2 before it is compared.
    double beta = side_ == Side::Left ? theta - alpha : alpha - theta;
    if (beta > 1.5 * kPi) {
        beta -= 2 * kPi;
    } else if (beta < -kPi / 2) {
        beta += 2 * kPi;
    }
    // delta now points from the programmed start to the tool's side of the arc, so cornerEnd below
    // is the offset arc's start.
    if (!inside) delta += kPi;
    const double programmedTurn = Turned(programmedStart, centre, counterClockwise, programmedEnd);
    PlanePoint from = current;
    // An exact reversal onto an arc the tool runs outside of also counts as concave.
    const bool concave = beta < -kStraightOn || beta > kPi + kStraightOn ||
                         (std::fabs(beta - kPi) < kStraightOn && !inside);
    if (concave) {
        const Move* heldArc = HeldArc(moves);
        std::optional<PlanePoint> corner;
        if (heldArc == nullptr) {
            // Where the offset line meets the offset arc.
            const double towards = arcRadius * std::sin(beta - kPi / 2);
            const double distance = inside ? arcRadius - radius_ : arcRadius + radius_;
            const double l = (inside ? towards + radius_ : towards - radius_) / distance;
            if (l <= 1 && l >= -1) {
                const double angle =
                    inside ? (counterClockwise ? theta + std::asin(l) : theta - std::asin(l))
                           : (counterClockwise ? theta + kPi - std::asin(l)
                                               : theta + kPi + std::asin(l));
                corner = Along(centre, angle, distance);
            }
        } else {
            // Where the two offset arcs meet.
            const PlanePoint heldCentre = InPlane(heldArc->centre, plane_);
            const PlanePoint heldEnd = InPlane(heldArc->end, plane_);
            const double oldRadius =
                std::hypot(heldCentre.first - heldEnd.first, heldCentre.second - heldEnd.second);
            const double newRadius = inside ? arcRadius - radius_ : arcRadius + radius_;
            const double apart =
                std::hypot(heldCentre.first - centre.first, heldCentre.second - centre.second);
            // A zero radius or coincident centres would divide by zero in `a` below.
            if (oldRadius == 0 || apart == 0) {
                return Refused(K::ArcUnreachable, "刀具半径补偿：两段圆弧同心，定不了交点");
            }
            // Law of cosines in the triangle of held centre, new centre and meeting point. Old
            // radius 5, centres 6 apart and new radius 5 give a = 0.6 and a pullback of about
            // 53.13°. That pullback is taken off the line between the centres, to the side chosen
            // by the held arc's inside flag and this arc's direction.
            const double a = (oldRadius * oldRadius + apart * apart - newRadius * newRadius) /
                             (2 * oldRadius * apart);
            if (a <= 1 && a >= -1) {
                const double pullback = std::acos(a);
                const double towards =
                    std::atan2(centre.second - heldCentre.second, centre.first - heldCentre.first);
                const bool heldInside = ToolInside(heldArc->kind == MoveKind::ArcCounterClockwise);
                const double direction =
                    heldInside == counterClockwise ? towards + pullback : towards - pullback;
                corner = Along(heldCentre, direction, oldRadius);
            }
        }
        if (!corner) {
            return Refused(K::ArcUnreachable, "凹角处的圆弧：刀具半径补偿后刀具进不去，会过切");
        }
        if (auto problem = MoveHeldBackEnd(*corner, moves)) return problem;
        from = *corner;
    } else if (beta > kStraightOn) {
        // Convex: round the programmed corner first.
        const PlanePoint cornerEnd = Along(programmedStart, delta, radius_);
        // The corner arc runs from the tool's current point to the offset arc's start.
        moves.push_back(CornerArc(move, programmedStart, cornerEnd));
        from = cornerEnd;
        start_ = cornerEnd;
    } else {
        start_ = current;
    }
    // Called after any corner arc is pushed, so the held index points at the offset arc and keeps
    // its programmed turn for the next corner's check.
    Hold(moves, {}, programmedTurn);
    offset.otherAxes = move.otherAxes;
    // The arc starts at `from`, at the tool's across-plane height, and keeps the programmed
    // centre.
    moves.push_back(
        ArcMove(offset, FromPlane(from, Across(*tool_, plane_), plane_), end, across, centre));
    tool_ = moves.back().end;
    return std::nullopt;
}

}  // namespace gcode
