// The picture and the program's lines pointing at each other, for one reading: the moves a line
// made, the move under a point of the top view, and the steps from move to move. Built once
// per reading in time linear in the moves; every answer looks only at the few moves near it,
// never at all of them. Pure, no toolkit; costs about 12 bytes per move (its place by line, in
// a cell or two of the grid) and 4 bytes per line.
//
// For the moves of "G0 X0 Y0\nG1 X10 F100\nG1 Y10\nM30" (move 0 line 1, move 1 line 2, move 2
// line 3):
//   MovesOfLine(2)               -> {1}        MovesOfLine(4) -> {}
//   MoveNear(moves, {5, 0.2}, 1) -> 1 (0.2 mm from the feed along X)
//   MoveNear(moves, {5, 5}, 1)   -> nothing (nothing passes within 1 mm)
//   Stepped(1, Step::Next, 3) -> 2   Stepped(2, Step::Next, 3) -> 2   Stepped({}, Step::Next, 3) ->
//   0
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gcode/geometry/move.h"
#include "scene/geometry.h"

namespace scene {

class MoveIndex {
  public:
    MoveIndex() = default;
    explicit MoveIndex(std::span<const gcode::Move> moves);

    // The indices of the moves line `line` (1-based) made, in the order they were made.
    std::span<const std::uint32_t> MovesOfLine(std::size_t line) const;

    // The move whose path in the XY plane passes nearest to `at` (mm), if any passes within
    // `reach` mm; of equally near moves the first. `moves` are those the index was built from.
    std::optional<std::size_t> MoveNear(std::span<const gcode::Move> moves, Vec at,
                                        double reach) const;

    // The memory the index takes.
    std::size_t Bytes() const;

  private:
    // Moves by line, and where each line's moves begin among them.
    std::vector<std::uint32_t> byLine_;
    std::vector<std::uint32_t> lineStarts_;
    // A grid over the moves' extent in XY: the moves each cell meets, cell after cell.
    Bounds extent_;
    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    double cellWidth_ = 1;
    double cellHeight_ = 1;
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellMoves_;
    std::vector<std::uint32_t> wideMoves_;  // moves across too many cells, looked at always
};

enum class Step { Previous, Next, First, Last };

// The move a step leads to from `current` among `count` moves; from none, Next and First lead
// to the first, Previous and Last to the last. Steps stop at both ends. Nothing without moves.
std::optional<std::size_t> Stepped(std::optional<std::size_t> current, Step step,
                                   std::size_t count);

// How far `at` lies from the move's path in the XY plane, in mm.
double DistanceInPlan(const gcode::Move& move, Vec at);

}  // namespace scene
