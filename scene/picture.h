// A picture in pixels, Y down, as a list of what to paint in order: filled and stroked paths,
// then texts. It is all a painter needs: a painter maps each item to its toolkit's calls and
// decides nothing. Lines have round caps and joins; a fill covers the inside of the path's
// closed stretches by the even-odd rule; a text is placed by its anchor, the point of its
// bounding box named by `anchor` (Top: the middle of its top edge) lying at `at`.
//
//   Picture{palette::kBackground,
//           {Shape{Circle({50, 50}, 6), std::nullopt, Pen{palette::kMarker, 2}}},
//           {Label{"X0 Y0", {44, 56}, Anchor::TopRight, palette::kText}}}
//   a green ring of radius 6 about (50, 50) on white, and the text ending just below-left of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene/colour.h"
#include "scene/geometry.h"

namespace scene {

struct Pen {
    Colour colour;
    double width = 1;  // pixels
    bool dashed = false;
};

struct Shape {
    Path path;
    std::optional<Colour> fill;
    std::optional<Pen> pen;
};

// In rows from the top, each from the left: TextTopLeft reads the row and column off the order.
enum class Anchor { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

struct Label {
    std::string text;  // UTF-8
    Vec at;
    Anchor anchor = Anchor::Centre;
    Colour colour;
    std::optional<Colour> backing;  // a box behind the text, so it reads over the drawing
};

// The top-left corner of a text `width` × `height` pixels that `label` places by its anchor.
//   a 40 × 10 text at (100, 50): Centre -> (80, 45), BottomRight -> (60, 40), TopLeft -> (100, 50)
inline Vec TextTopLeft(const Label& label, double width, double height) {
    const int column = static_cast<int>(label.anchor) % 3;  // 0 left, 1 middle, 2 right
    const int row = static_cast<int>(label.anchor) / 3;     // 0 top, 1 middle, 2 bottom
    return {label.at.x - width * column / 2, label.at.y - height * row / 2};
}

struct Picture {
    Colour background;
    std::vector<Shape> shapes;  // in painting order
    std::vector<Label> labels;  // painted over the shapes, in order
};

}  // namespace scene
