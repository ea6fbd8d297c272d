/*
 * Builds two flat lookup tables from one span of moves and answers queries from them. The first is
 * a counting sort of move indices by source line, with prefix-sum offsets. The second is a uniform
 * grid over the XY extent, where `cellStart_` gives each cell's range in `cellMoves_` and lists
 * the moves whose plan box meets that cell. A move whose box covers more than `kMostCellsPerMove`
 * cells goes to `wideMoves_` instead. `MoveNear` checks the wide moves and then the cells under a
 * square around the point, measuring each candidate with `DistanceInPlan`, so it needs the same
 * moves the index was built from. `Stepped` is separate arithmetic for stepping a chosen move.
 */
#include "scene/move_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace scene {

namespace {

// A move that meets more cells than this goes to the list looked at always: a long rapid
// across the part must not fill the grid.
constexpr std::size_t kMostCellsPerMove = 64;

// Drops Z: every test in this file works in the top view.
Vec InPlan(const gcode::Point& point) {
    return {point.x, point.y};
}

// Everywhere the move goes in XY: an arc in the XY plane by its circle, conservatively.
Bounds PlanBounds(const gcode::Move& move) {
    // Starts as the box of the start point alone, so a line's box is exactly the box of its two
    // ends.
    Bounds box{InPlan(move.start), InPlan(move.start)};
    box = Unite(box, InPlan(move.end));
    if (gcode::IsArc(move) && move.plane == gcode::Plane::XY) {
        // The larger radius covers a spiral whose radius changes along the way, and the whole
        // circle's box is used rather than the swept part, so the box can be larger than the arc
        // but never smaller.
        const double radius = std::max(move.startRadius, move.endRadius);
        box = Unite(box, Bounds{{move.centre.x - radius, move.centre.y - radius},
                                {move.centre.x + radius, move.centre.y + radius}});
    }
    return box;
}

// Projects `at` onto the line and clamps t to [0, 1], so a point beyond an end measures to that
// end; a zero-length segment measures to `from`. Example: (0,0) to (10,0) with at (12,1) gives t =
// 1.2, clamped to 1, and a distance of |(2,1)| ≈ 2.236.
double DistanceToSegment(Vec from, Vec to, Vec at) {
    const Vec along = to - from;
    const double length2 = Dot(along, along);
    const double t = length2 > 0 ? std::clamp(Dot(at - from, along) / length2, 0.0, 1.0) : 0.0;
    return Length(at - (from + along * t));
}

}  // namespace

double DistanceInPlan(const gcode::Move& move, Vec at) {
    const Vec start = InPlan(move.start);
    const Vec end = InPlan(move.end);
    if (!gcode::IsArc(move) || move.plane != gcode::Plane::XY) {
        // Across the XY plane an arc is seen edge-on: its chord.
        return DistanceToSegment(start, end, at);
    }
    const Vec centre = InPlan(move.centre);
    const Vec offset = at - centre;
    const double counterClockwise = move.kind == gcode::MoveKind::ArcCounterClockwise ? 1 : -1;
    const double startAngle = std::atan2(move.start.y - centre.y, move.start.x - centre.x);
    // Measures the point's angle from the start in the direction of travel and folds it into [0,
    // 2π). Example: for a clockwise arc starting at angle 0, a point at -π/2 gives -1 × (-π/2) =
    // π/2.
    double turned = counterClockwise * (std::atan2(offset.y, offset.x) - startAngle);
    turned = std::fmod(turned, 2 * std::numbers::pi);
    if (turned < 0) turned += 2 * std::numbers::pi;
    const double toEnds = std::min(Length(at - start), Length(at - end));
    // A turned angle past `move.sweep` lies off the arc's span, so only the distances to its ends
    // count.
    if (turned > move.sweep) return toEnds;
    // The radius is interpolated by angle, so a spiral is measured against its own radius at that
    // angle. The result is then capped by the distance to the ends.
    const double radius =
        move.startRadius + (move.endRadius - move.startRadius) * (turned / move.sweep);
    return std::min(toEnds, std::abs(Length(offset) - radius));
}

MoveIndex::MoveIndex(std::span<const gcode::Move> moves) {
    // An empty span leaves every table empty: `MoveNear` then returns nothing and `MovesOfLine`
    // returns an empty span.
    if (moves.empty()) return;
    // By line: a counting sort, stable, so a line's moves keep their order.
    std::uint32_t lastLine = 0;
    for (const gcode::Move& move : moves) lastLine = std::max(lastLine, move.line);
    std::vector<std::uint32_t> lineStart(std::size_t{lastLine} + 2, 0);
    for (const gcode::Move& move : moves) ++lineStart[move.line + 1];
    for (std::size_t line = 1; line < lineStart.size(); ++line) {
        lineStart[line] += lineStart[line - 1];
    }
    byLine_.resize(moves.size());
    {
        // Per-line write cursors: every offset but the final total.
        std::vector<std::uint32_t> next(lineStart.begin(), lineStart.end() - 1);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            byLine_[next[moves[i].line]++] = static_cast<std::uint32_t>(i);
        }
    }

    // The grid: about two moves per cell, cells as square as the extent allows.
    extent_ = PlanBounds(moves.front());
    for (const gcode::Move& move : moves) extent_ = Unite(extent_, PlanBounds(move));
    // The floor keeps an extent of zero width or height, such as moves along one line, from
    // dividing by zero below.
    const double width = std::max(extent_.Width(), 1e-9);
    const double height = std::max(extent_.Height(), 1e-9);
    // Aims for about two moves per cell, at most 4e6 cells. Example: an extent of 100 × 50 with
    // 200 moves gives 100 cells and a side of 7.07. That makes 15 columns of 6.67 and 8 rows of
    // 6.25. Columns and rows are each clamped to 1..4096.
    const double cells = std::clamp(static_cast<double>(moves.size()) / 2, 1.0, 4.0e6);
    const double side = std::sqrt(width * height / cells);
    columns_ = static_cast<std::size_t>(std::clamp(std::ceil(width / side), 1.0, 4096.0));
    rows_ = static_cast<std::size_t>(std::clamp(std::ceil(height / side), 1.0, 4096.0));
    cellWidth_ = width / static_cast<double>(columns_);
    cellHeight_ = height / static_cast<double>(rows_);

    // Truncates a box's corners to cell indices: values below the extent go to 0, and the far
    // edge, which would index one past the end, is held to the last column or row.
    const auto cellRange = [this](const Bounds& box) {
        const auto column = [this](double x) {
            return std::min(columns_ - 1, static_cast<std::size_t>(
                                              std::max(0.0, (x - extent_.min.x) / cellWidth_)));
        };
        const auto row = [this](double y) {
            return std::min(rows_ - 1, static_cast<std::size_t>(
                                           std::max(0.0, (y - extent_.min.y) / cellHeight_)));
        };
        struct Range {
            std::size_t column0, column1, row0, row1;
        };
        return Range{column(box.min.x), column(box.max.x), row(box.min.y), row(box.max.y)};
    };
    // One more entry than there are cells, for the same count-then-prefix-sum layout as the lines.
    cellStart_.assign(columns_ * rows_ + 1, 0);
    // Two passes: count, then place.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint32_t> next;
        if (pass == 1) {
            for (std::size_t cell = 1; cell < cellStart_.size(); ++cell) {
                cellStart_[cell] += cellStart_[cell - 1];
            }
            cellMoves_.resize(cellStart_.back());
            next.assign(cellStart_.begin(), cellStart_.end() - 1);
        }
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const auto r = cellRange(PlanBounds(moves[i]));
            // Example: a box covering 9 columns by 8 rows meets 72 cells, more than 64, so it is
            // recorded once in `wideMoves_` and placed in no cell.
            if ((r.column1 - r.column0 + 1) * (r.row1 - r.row0 + 1) > kMostCellsPerMove) {
                if (pass == 0) wideMoves_.push_back(static_cast<std::uint32_t>(i));
                continue;
            }
            for (std::size_t row = r.row0; row <= r.row1; ++row) {
                for (std::size_t column = r.column0; column <= r.column1; ++column) {
                    const std::size_t cell = row * columns_ + column;
                    if (pass == 0) {
                        ++cellStart_[cell + 1];
                    } else {
                        cellMoves_[next[cell]++] = static_cast<std::uint32_t>(i);
                    }
                }
            }
        }
    }
    lineStarts_ = std::move(lineStart);
}

std::span<const std::uint32_t> MoveIndex::MovesOfLine(std::size_t line) const {
    // A line past the last one read gives an empty span instead of reading past `lineStarts_`.
    if (line + 1 >= lineStarts_.size()) return {};
    return std::span(byLine_).subspan(lineStarts_[line], lineStarts_[line + 1] - lineStarts_[line]);
}

std::optional<std::size_t> MoveIndex::MoveNear(std::span<const gcode::Move> moves, Vec at,
                                               double reach) const {
    // An index built from no moves, or default-built, has no grid to search.
    if (cellStart_.empty()) return std::nullopt;
    std::optional<std::size_t> nearest;
    // Candidates farther than `reach` are dropped. On equal distance the lower index wins, so the
    // answer does not depend on visiting order, and a move met again in another cell changes
    // nothing.
    double nearestDistance = reach;
    const auto consider = [&](std::uint32_t i) {
        const double distance = DistanceInPlan(moves[i], at);
        if (distance > reach) return;
        if (!nearest || distance < nearestDistance ||
            (distance == nearestDistance && i < *nearest)) {
            nearest = i;
            nearestDistance = distance;
        }
    };
    for (const std::uint32_t i : wideMoves_) consider(i);
    // A move within reach has a point inside this square, and that point lies in the move's box.
    // So the cells under the square hold every such move that is not already among the wide moves.
    const Bounds around{{at.x - reach, at.y - reach}, {at.x + reach, at.y + reach}};
    if (Overlaps(around, extent_)) {
        // Uses `floor` and clamps to the grid, so a square reaching past the extent reads the edge
        // cells. The `Overlaps` test above skips the grid when the square misses it entirely.
        const auto index = [](double value, double origin, double cell, std::size_t count) {
            const double place = std::floor((value - origin) / cell);
            return static_cast<std::size_t>(std::clamp(place, 0.0, static_cast<double>(count - 1)));
        };
        const std::size_t column0 = index(around.min.x, extent_.min.x, cellWidth_, columns_);
        const std::size_t column1 = index(around.max.x, extent_.min.x, cellWidth_, columns_);
        const std::size_t row0 = index(around.min.y, extent_.min.y, cellHeight_, rows_);
        const std::size_t row1 = index(around.max.y, extent_.min.y, cellHeight_, rows_);
        for (std::size_t row = row0; row <= row1; ++row) {
            for (std::size_t column = column0; column <= column1; ++column) {
                const std::size_t cell = row * columns_ + column;
                for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    consider(cellMoves_[k]);
                }
            }
        }
    }
    return nearest;
}

std::size_t MoveIndex::Bytes() const {
    // Counts capacity rather than size, so reserved but unused space is included; the object's own
    // fields are not.
    return sizeof(std::uint32_t) *
           (byLine_.capacity() + lineStarts_.capacity() + cellStart_.capacity() +
            cellMoves_.capacity() + wideMoves_.capacity());
}

std::optional<std::size_t> Stepped(std::optional<std::size_t> current, Step step,
                                   std::size_t count) {
    // Previous from 0 stays at 0 and Next from the last stays at the last; from none, Previous and
    // Last both give count - 1.
    if (count == 0) return std::nullopt;
    switch (step) {
        case Step::First:
            return 0;
        case Step::Last:
            return count - 1;
        case Step::Next:
            return current ? std::min(*current + 1, count - 1) : 0;
        case Step::Previous:
            return current ? (*current > 0 ? *current - 1 : 0) : count - 1;
    }
    // Reached only for a value outside the four named steps.
    return current;
}

}  // namespace scene
