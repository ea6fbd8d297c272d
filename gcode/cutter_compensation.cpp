/*
 * Keeps the state of cutter radius compensation while a program is read, and turns each programmed
 * straight move into moves of the tool centre beside the path. Turn handles the codes that switch
 * compensation on and off. RefusedBeforeTurn, RefusedWhileOn and RefusedArc refuse blocks the
 * compensation cannot follow. Straight offsets each line and holds back the end of the last offset
 * move (heldBack_), so the next corner can pull it in through MoveHeldBackEnd. Leave takes the
 * tool back onto the path after compensation is switched off. tool_ carries the tool centre from
 * call to call and must hold a value whenever Straight or Leave runs.
 */
#include "gcode/cutter_compensation.h"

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

LineProblem Refused(ProblemKind kind, std::string message) {
    return {kind, std::move(message)};
}

// Gives the point reached from `from` after `distance` in the direction `angle`, in radians from
// the plane's first axis; a negative distance goes the opposite way.
PlanePoint Along(PlanePoint from, double angle, double distance) {
    return {from.first + distance * std::cos(angle), from.second + distance * std::sin(angle)};
}

// Relies on the canned-cycle codes lying next to one another in Code's order, from ChipBreakDrill
// to BoreDwell; any code placed between them also counts as a cycle.
bool IsCycle(Code code) {
    return code >= Code::ChipBreakDrill && code <= Code::BoreDwell;
}

}  // namespace

std::optional<LineProblem> CutterCompensation::Turn(const Block& block, const CodeEntry& code,
                                                    std::span<const Tool> tools, int toolInSpindle,
                                                    Plane plane, double millimetresPerUnit,
                                                    const Point& programmed) {
    if (code.code == Code::CutterRadiusOff) {
        // The tool stays beside the path until the next move takes it to the programmed point.
        if (!(Offsets() && !firstMove_)) {
            // Either nothing is offset or no move has been made since compensation came on, so the
            // tool is already on the programmed path and Leave has nothing to start from.
            tool_.reset();
        } else {
            // tool_ keeps the offset position so that Leave can start the next move there, and
            // RefusedArc refuses an arc until a rapid or a feed has done so.
            arcNotAllowed_ = true;
        }
        side_ = Side::None;
        // Reset so that the next switch to on begins with an entry move in Straight.
        firstMove_ = true;
        return std::nullopt;
    }
    if (plane == Plane::YZ) {
        return Refused(K::UnknownWord, "刀具半径补偿只能用在 XY 平面 G17 或 ZX 平面 G18");
    }
    if (On()) return Refused(K::RepeatedWord, "刀具半径补偿已经打开，要先用 G40 关闭");
    // A value in tool_ means Leave has not yet taken the tool back to the path since G40.
    if (tool_) {
        return Refused(K::Unsupported, "不支持：关闭刀具半径补偿后不移动就再打开");
    }
    double diameter = 0;
    const std::string name = CodeName(code);
    // With index 1, D is the diameter itself in program units, scaled to mm. Otherwise D is a tool
    // number looked up in the table, and without D the tool in the spindle is used.
    if (code.index == 1) {
        if (!block.Has('D')) return Refused(K::MissingEndPoint, name + " 要用 D 给出刀具直径");
        if (block.Has('L')) return Refused(K::Unsupported, "不支持：车刀方向 " + name + " L");
        diameter = block.Value('D') * millimetresPerUnit;
    } else {
        int number = toolInSpindle;
        if (block.Has('D')) {
            const double d = block.Value('D');
            // D must be whole to within 0.0001: D3.00005 rounds to 3 and passes, while D2.5 rounds
            // to 3, is 0.5 off and is refused. Values above 1e9 are refused before the cast to
            // int.
            const double whole = std::floor(d + 0.5);
            if (!(std::fabs(whole - d) < 0.0001)) {
                return Refused(K::BadNumber, name + " 的 D 要是刀号：整数");
            }
            if (whole < 0) return Refused(K::BadNumber, name + " 的 D 不能是负数");
            if (whole > 1e9) return Refused(K::UnknownWord, "刀具表里没有这把刀");
            number = static_cast<int>(whole);
        }
        // Tool number 0 leaves the diameter at 0.
        if (number != 0) {
            const Tool* found = nullptr;
            for (const Tool& tool : tools) {
                // There is no break, so if several tools share a number the last one in the list
                // wins.
                if (tool.number == number) found = &tool;
            }
            if (found == nullptr) {
                return Refused(K::UnknownWord, "刀具表里没有 T" + std::to_string(number));
            }
            diameter = found->diameter;
        }
    }
    // Catches an infinite or NaN D after scaling, and a table diameter that is not finite.
    if (!std::isfinite(diameter)) return Refused(K::BadNumber, "数字超出范围");
    const bool left = code.code == Code::CutterRadiusLeft;
    // A negative diameter puts the tool on the other side.
    side_ = (diameter < 0) != left ? Side::Left : Side::Right;
    // Traced through the line above: CutterRadiusLeft with a diameter of −4 gives Side::Right and
    // radius_ 2, while the other side's code with −4 gives Side::Left.
    radius_ = std::fabs(diameter) / 2;
    plane_ = plane;
    firstMove_ = true;
    // Only an offsetting compensation records the programmed point as the tool's position; the
    // entry move in Straight starts from it.
    if (Offsets()) {
        if (plane != Plane::XY) {
            return Refused(K::Unsupported, "不支持：ZX 平面 G18 的刀具半径补偿（车床）");
        }
        tool_ = programmed;
    }
    return std::nullopt;
}

std::optional<LineProblem> CutterCompensation::RefusedBeforeTurn(const Block& block,
                                                                 Plane plane) const {
    if (!On()) return std::nullopt;
    if (block.Holds(Code::ChangeTool, G::ToolChange)) {
        return Refused(K::UnknownWord, "刀具半径补偿打开时不能换刀 M6");
    }
    const CodeEntry* newPlane = block.In(G::Plane);
    if (newPlane != nullptr) {
        // Any plane code other than ZX or YZ counts as XY. Restating the current plane passes.
        const Plane to = newPlane->code == Code::PlaneZX   ? Plane::ZX
                         : newPlane->code == Code::PlaneYZ ? Plane::YZ
                                                           : Plane::XY;
        if (to != plane) return Refused(K::UnknownWord, "刀具半径补偿打开时不能换平面");
    }
    return std::nullopt;
}

std::optional<LineProblem> CutterCompensation::RefusedWhileOn(const Block& block,
                                                              std::optional<Code> motion,
                                                              std::size_t activeSystem) const {
    if (!On()) return std::nullopt;
    const auto refused = [](const char* what) {
        return Refused(K::UnknownWord, std::string("刀具半径补偿打开时不能") + what);
    };
    // Any word of these modal groups is refused, even one that repeats the active setting.
    if (block.In(G::ToolLength) != nullptr) return refused("改刀长补偿 G43/G49");
    if (block.In(G::CoordinateSystem) != nullptr) return refused("换坐标系 G54–G59.3");
    if (block.In(G::PathControl) != nullptr) return refused("改路径模式 G61/G64");
    if (motion && IsCycle(*motion)) return refused("用固定循环");
    // A pause is refused only while the tool is actually offset.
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
                // P is compared with activeSystem + 1, so activeSystem counts from 0. With the
                // first system active, P0 and P1 are refused and P2 passes; without P, the −1
                // default never matches.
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
        return Refused(K::UnknownWord, "关闭刀具半径补偿 G40 后的第一个移动要走直线");
    }
    if (Offsets()) return Refused(K::Unsupported, "不支持：刀具半径补偿下的圆弧 G2/G3");
    return std::nullopt;
}

void CutterCompensation::Leave(std::span<Move> added) {
    // Dwells before the first motion stay at the offset position. The first other move starts from
    // there, taking the tool back to its programmed end, and only a rapid or a feed lifts the ban
    // on arcs. If `added` holds only dwells, tool_ is kept for the next call.
    for (Move& move : added) {
        if (move.kind == MoveKind::Dwell) {
            move.start = move.end = *tool_;
            continue;
        }
        move.start = *tool_;
        if (move.kind == MoveKind::Rapid || move.kind == MoveKind::Feed) arcNotAllowed_ = false;
        tool_.reset();
        return;
    }
}

std::optional<LineProblem> CutterCompensation::MoveHeldBackEnd(PlanePoint to,
                                                               std::vector<Move>& moves) {
    // A move whose new end lies behind its start has been cut back past its length.
    if (start_ && heldBack_ < moves.size()) {
        // direction_ need not be a unit vector, since only the sign of the dot product counts.
        // After an entry it is the entry's offset direction; after other moves it is the last
        // move's programmed direction.
        const double dot = direction_.first * (to.first - start_->first) +
                           direction_.second * (to.second - start_->second);
        if (dot < 0) {
            return Refused(K::ArcUnreachable,
                           "凹角太小：刀具半径补偿后刀具会切回上一段，进不去这个角");
        }
    }
    // Rewrites the held-back move and every move pushed after it (the across-only moves that wait
    // with it) to end at `to`, each keeping its own across coordinate. The held-back move keeps
    // its start, and the later ones start at `to` as well.
    for (std::size_t i = heldBack_; i < moves.size(); ++i) {
        Move& move = moves[i];
        const double across = Across(move.end, plane_);
        move.end = FromPlane(to, across, plane_);
        if (i > heldBack_) move.start = FromPlane(to, Across(move.start, plane_), plane_);
    }
    return std::nullopt;
}

std::optional<LineProblem> CutterCompensation::Straight(const Move& move,
                                                        std::vector<Move>& moves) {
    const PlanePoint programmedStart = InPlane(move.start, plane_);
    const PlanePoint programmedEnd = InPlane(move.end, plane_);
    const PlanePoint current = InPlane(*tool_, plane_);
    // The offset end keeps the programmed end's coordinate across the plane.
    const double across = Across(move.end, plane_);
    // The tool's side as an angle added to a travel direction: +90° for left, −90° for right.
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
        // With the tool at (0, 0), the programmed end at (10, 0), left side and radius 3, angle is
        // 90° and the entry ends at (10, 3).
        const double angle =
            std::atan2(programmedEnd.second - current.second, programmedEnd.first - current.first) +
            toLeft;
        offset.end = FromPlane(Along(programmedEnd, angle, radius_), across, plane_);
        firstMove_ = false;
        // Set before the push, so it is the entry's index and the next corner can move the entry's
        // end.
        heldBack_ = moves.size();
        direction_ = {std::cos(angle), std::sin(angle)};
        start_ = current;
        moves.push_back(offset);
        tool_ = offset.end;
        return std::nullopt;
    }

    if (programmedEnd.first == programmedStart.first &&
        programmedEnd.second == programmedStart.second) {
        // Across the plane only: it waits with the move before for the next corner.
        offset.end = FromPlane(current, across, plane_);
        // heldBack_ is left unchanged, so MoveHeldBackEnd moves this move together with the one
        // before it.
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
    if (side_ == Side::Left) {
        // Normalising so that theta − alpha (alpha − theta on the right) lies in [0, 2π) keeps
        // beta in [−π/2, 3π/2). On the left after a move heading east (theta 90°), turning north
        // gives beta −90° (concave), going on east gives 0, and turning south gives 90° (convex).
        if (theta < alpha) theta += 2 * kPi;
        beta = theta - alpha - kPi / 2;
    } else {
        if (alpha < theta) alpha += 2 * kPi;
        beta = alpha - theta - kPi / 2;
    }
    // end is the programmed end a radius off to the tool's side of this move; cornerEnd is the
    // same offset taken at the programmed start, where a convex corner ends.
    const PlanePoint end = Along(programmedEnd, alpha + toLeft, radius_);
    const PlanePoint cornerEnd = Along(programmedStart, alpha + toLeft, radius_);
    // beta more than kStraightOn below zero or above π is concave; beta between kStraightOn and π
    // + kStraightOn is convex.
    const bool concave = beta < -kStraightOn || beta > kPi + kStraightOn;
    PlanePoint from = current;
    if (concave) {
        // The tool is pulled back along the last move by radius / tan(halfCorner), to where the
        // two offset lines meet. For a 90° inside corner beta is −90° and halfCorner 45°, so with
        // radius 3 the tool stops 3 short.
        const double halfCorner = (beta + kPi) / 2;
        if (halfCorner == 0) {
            return Refused(K::ArcUnreachable, "刀具半径补偿进不了零度的凹角");
        }
        from = Along(current, theta + toLeft, radius_ / std::tan(halfCorner));
        // The held-back move now ends at the meeting point, refused if that lies behind its start,
        // and this move starts from it at the tool's own across height.
        if (auto problem = MoveHeldBackEnd(from, moves)) return problem;
        offset.start = FromPlane(from, Across(*tool_, plane_), plane_);
        start_ = from;
    } else if (beta > kStraightOn) {
        // Convex: round the programmed corner at the tool's height, or straight there in G0.
        // The rotary axes turn on the corner, as on the controller.
        Move corner = move;
        corner.start = *tool_;
        corner.end = FromPlane(cornerEnd, Across(*tool_, plane_), plane_);
        // The corner move keeps the rotary axes copied from `move` and this move drops them, so
        // they turn only once.
        offset.otherAxes = false;
        // A rapid keeps the corner straight. A feed gets an arc of radius_ about the programmed
        // corner, clockwise on the left side; its points are already in mm, hence the scale of 1.
        if (move.kind != MoveKind::Rapid) {
            corner.kind =
                side_ == Side::Left ? MoveKind::ArcClockwise : MoveKind::ArcCounterClockwise;
            corner.plane = plane_;
            corner.centre = FromPlane(programmedStart, Across(*tool_, plane_), plane_);
            corner.startRadius = corner.endRadius = radius_;
            corner.sweep = ArcSweep(current, cornerEnd, programmedStart,
                                    corner.kind == MoveKind::ArcClockwise, 1);
        }
        moves.push_back(corner);
        offset.start = corner.end;
        start_ = cornerEnd;
        from = cornerEnd;
    } else {
        // Nearly straight on: there is no corner move, and this move runs from the tool straight
        // to its new offset end.
        start_ = current;
    }
    offset.end = FromPlane(end, across, plane_);
    // This move becomes the held-back one, with its unnormalised programmed direction.
    heldBack_ = moves.size();
    direction_ = {programmedEnd.first - programmedStart.first,
                  programmedEnd.second - programmedStart.second};
    moves.push_back(offset);
    tool_ = offset.end;
    return std::nullopt;
}

}  // namespace gcode
