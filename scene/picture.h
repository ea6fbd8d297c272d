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

#include <cstddef>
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

// The height in pixels of the preview's texts, in its pictures and its panel of figures (smaller
// than the form's captions): every window sets it, and layouts that keep texts apart count
// with it.
inline constexpr int kTextPixelHeight = 14;

// About how wide `utf8` is at kTextPixelHeight: a Chinese character is square, a Latin one
// half as wide.   RoughTextWidth("原点 X0 Y0") -> 2 × 14 + 6 × 7 = 70
inline double RoughTextWidth(const std::string& utf8) {
    double width = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) width += kTextPixelHeight / 2.0;
        if (byte >= 0xC0) width += kTextPixelHeight;  // a character's first byte of several
    }
    return width;
}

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

// A painter strokes a shape that has no fill in pieces of at most this many segments: a
// rasteriser slows down far more than in proportion on one outline of thousands of segments,
// and pieces of a path with round caps and joins look the same as the whole.
inline constexpr std::size_t kSegmentsPerStroke = 64;

struct Picture {
    Colour background;
    std::vector<Shape> shapes;  // in painting order
    std::vector<Label> labels;  // painted over the shapes, in order
};

}  // namespace scene
