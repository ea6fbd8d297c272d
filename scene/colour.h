// The colours of the preview's pictures: the depth scale of the cuts and the fixed colours of
// everything else, one table for every painter. Pure.
//
//   DepthColour(-1, {-0.5, -1}) -> the deepest, red (204, 31, 31)
//   DepthColour(-0.5, {-0.5, -1}) -> the shallowest, blue (31, 118, 204)
//   Over({0, 0, 255, 128}, {255, 255, 255, 255}) -> (127, 127, 255, 255)
#pragma once

#include <cstdint>

namespace scene {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    friend bool operator==(Colour, Colour) = default;
};

// The colour `top` shows as when painted over the opaque `below`.
Colour Over(Colour top, Colour below);

// The Z of the shallowest and of the deepest cut that moves in XY.
struct DepthRange {
    double shallowest = 0;
    double deepest = 0;
};

// Blue for the shallowest cut through purple to red for the deepest; red when all are one.
Colour DepthColour(double depth, const DepthRange& range);

// How fast the machine goes against the programmed rate (pace.h): green from 0.9 of it up,
// through amber at a half, to red at a fifth and below.
Colour PaceColour(double pace);

namespace palette {
inline constexpr Colour kBackground{255, 255, 255};
inline constexpr Colour kPartFill{236, 230, 214};
inline constexpr Colour kPartEdge{150, 140, 120};
inline constexpr Colour kToolBand{120, 170, 230, 70};  // light, so the part and paths show through
inline constexpr Colour kRapid{120, 120, 120};
inline constexpr Colour kMarker{20, 130, 60};  // start ring and direction arrow
inline constexpr Colour kOrigin{30, 30, 30};
inline constexpr Colour kDimension{70, 70, 70};
inline constexpr Colour kToolCentreDimension{150, 150, 150};
inline constexpr Colour kProfile{60, 60, 60};
inline constexpr Colour kGuide{190, 190, 190};
inline constexpr Colour kText{40, 40, 40};
inline constexpr Colour kTextBacking{255, 255, 255, 220};
inline constexpr Colour kHighlight{255, 150, 0};  // the caret's line and the tool at its end:
                                                  // a hue the depth scale never takes
}  // namespace palette

}  // namespace scene
