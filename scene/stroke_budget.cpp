#include "scene/stroke_budget.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace scene {

namespace {

// Grid points this far from the view's origin, in cells, still make a key; a line reaching
// further is kept as it is (a long line across the view costs one segment either way).
constexpr double kGridReach = 30000;

bool Stroked(const Shape& shape) {
    return shape.pen && !shape.fill;
}

struct GridPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(GridPoint, GridPoint) = default;
};

std::uint64_t PointKey(GridPoint p) {
    return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(p.x)) << 16) |
           static_cast<std::uint16_t>(p.y);
}

// A step and its reverse are one key: a round-capped line looks the same either way.
std::uint64_t StepKey(GridPoint a, GridPoint b) {
    const std::uint64_t first = PointKey(a);
    const std::uint64_t second = PointKey(b);
    return (std::min(first, second) << 32) | std::max(first, second);
}

// A set of steps, open addressing: a frame inserts hundreds of thousands of them, which a
// node-based set would spend most of the frame allocating.
class StepSet {
  public:
    // True when `key` was not in the set yet.
    bool Insert(std::uint64_t key) {
        if (key == 0) return !std::exchange(hasZero_, true);
        if (2 * (size_ + 1) > slots_.size()) Grow();
        for (std::size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == key) return false;
            if (slots_[i] == 0) {
                slots_[i] = key;
                ++size_;
                return true;
            }
        }
    }

  private:
    std::size_t Slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    void Grow() {
        std::vector<std::uint64_t> old = std::exchange(slots_, {});
        slots_.assign(old.empty() ? 1024 : 2 * old.size(), 0);
        shift_ = 64 - std::countr_zero(slots_.size());
        size_ = 0;
        for (const std::uint64_t key : old) {
            if (key != 0) Insert(key);
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
    bool hasZero_ = false;
};

// The steps already painted over by later shapes, for one kind of pen (its width and dashes).
struct PaintedSteps {
    double width = 0;
    bool dashed = false;
    StepSet steps;
};

class Snapper {
  public:
    explicit Snapper(double cell) : cell_(cell) {}

    // The shape's path snapped; the steps it keeps are added to `painted`, and a step already in
    // `painted` is not drawn again.
    Path Snapped(const Path& path, StepSet& painted) const {
        Path out;
        bool inStretch = false;
        bool drawn = false;  // whether the stretch has a step of its own yet
        GridPoint at;
        Vec last;
        const auto endStretch = [&] {
            if (inStretch && !drawn) Step(out, painted, at, at);
            inStretch = false;
        };
        for (const Segment& segment : path.segments) {
            const bool smallArc = segment.arc && std::max(SegmentBounds(segment).Width(),
                                                          SegmentBounds(segment).Height()) <= cell_;
            const auto from = ToGrid(segment.from);
            const auto to = ToGrid(segment.to);
            if ((segment.arc && !smallArc) || !from || !to) {
                endStretch();
                AddSegment(out, segment);
                continue;
            }
            if (!inStretch || !(segment.from == last)) {
                endStretch();
                inStretch = true;
                drawn = false;
                at = *from;
            }
            if (!(*to == at)) {
                Step(out, painted, at, *to);
                at = *to;
                drawn = true;
            }
            last = segment.to;
        }
        endStretch();
        return out;
    }

  private:
    std::optional<GridPoint> ToGrid(Vec p) const {
        const double x = std::round(p.x / cell_);
        const double y = std::round(p.y / cell_);
        if (std::abs(x) > kGridReach || std::abs(y) > kGridReach) return std::nullopt;
        return GridPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }

    Vec ToPixels(GridPoint p) const { return {p.x * cell_, p.y * cell_}; }

    void Step(Path& out, StepSet& painted, GridPoint a, GridPoint b) const {
        if (!painted.Insert(StepKey(a, b))) return;
        AddLine(out, ToPixels(a), ToPixels(b));
    }

    double cell_;
};

// One pass at `cell` pixels over the stroked shapes, the last painted first.
void SnapAll(std::span<Shape> shapes, double cell) {
    const Snapper snapper(cell);
    std::vector<PaintedSteps> painted;
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
        if (!Stroked(*shape)) continue;
        Pen& pen = *shape->pen;
        pen.width = std::max(pen.width, cell);
        if (pen.colour.alpha != 255) {
            StepSet own;
            shape->path = snapper.Snapped(shape->path, own);
            continue;
        }
        auto kind = std::find_if(painted.begin(), painted.end(), [&](const PaintedSteps& p) {
            return p.width == pen.width && p.dashed == pen.dashed;
        });
        if (kind == painted.end())
            kind = painted.insert(painted.end(), {pen.width, pen.dashed, {}});
        shape->path = snapper.Snapped(shape->path, kind->steps);
    }
}

}  // namespace

std::size_t StrokeBudget(Size viewport) {
    return static_cast<std::size_t>(std::max(viewport.width, 1.0) * std::max(viewport.height, 1.0) /
                                    kPixelsPerSegment);
}

std::size_t StrokedSegments(std::span<const Shape> shapes) {
    std::size_t segments = 0;
    for (const Shape& shape : shapes) {
        if (Stroked(shape)) segments += shape.path.segments.size();
    }
    return segments;
}

double SegmentCost(const Pen& pen) {
    return std::clamp(std::pow(pen.width / kCostWidth, 2), 1.0, kMostCost);
}

double StrokeCost(std::span<const Shape> shapes) {
    double cost = 0;
    for (const Shape& shape : shapes) {
        if (Stroked(shape)) {
            cost += static_cast<double>(shape.path.segments.size()) * SegmentCost(*shape.pen);
        }
    }
    return cost;
}

void KeepWithinBudget(std::span<Shape> shapes, std::size_t budget) {
    // Counted by the pens as they come: widening a pen to the grid adds no segment.
    std::vector<double> costs;
    for (const Shape& shape : shapes) costs.push_back(Stroked(shape) ? SegmentCost(*shape.pen) : 0);
    const auto cost = [&] {
        double sum = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            sum += static_cast<double>(shapes[i].path.segments.size()) * costs[i];
        }
        return sum;
    };
    const auto limit = static_cast<double>(std::max<std::size_t>(budget, 1));
    if (cost() <= limit) return;
    // Where segments fill an area, a grid n times as coarse keeps about 1 / n² of them: the
    // first grid tried is the finest that may be enough. Each pass starts from the last one's
    // points, which the next coarser grid holds every other one of, and a grid wider than any
    // view merges all it can.
    const auto first = std::bit_floor(static_cast<std::uint64_t>(std::sqrt(cost() / limit)));
    for (auto cell = static_cast<double>(first); cost() > limit && cell <= kGridReach; cell *= 2) {
        SnapAll(shapes, cell);
    }
}

}  // namespace scene
