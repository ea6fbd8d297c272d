/*
 * Maps depths and paces to hues on the HSV hexcone, and blends a translucent colour over an opaque
 * one. Every channel goes through Channel, which clamps it to 0 to 255 and rounds.
 */
#include "scene/colour.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// Hue in degrees, saturation and value 0 to 1, as the usual hexcone.
Colour FromHsv(double hue, double saturation, double value) {
    const double chroma = value * saturation;
    const double sector = std::fmod(hue, 360.0) / 60;
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    double r = 0;
    double g = 0;
    double b = 0;
    // The whole part of sector picks the channels for chroma and x. Hue 210 gives sector 3.5 and x
    // half of chroma, so at value 0.8 and saturation 0.85 red is m, 31, and blue is 204.
    switch (static_cast<int>(sector)) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    const double m = value - chroma;
    return {Channel((r + m) * 255), Channel((g + m) * 255), Channel((b + m) * 255), 255};
}

}  // namespace

Colour Over(Colour top, Colour below) {
    const double a = top.alpha / 255.0;
    const auto mix = [a](std::uint8_t t, std::uint8_t b) { return Channel(t * a + b * (1 - a)); };
    return {mix(top.red, below.red), mix(top.green, below.green), mix(top.blue, below.blue), 255};
}

Colour DepthColour(double depth, const DepthRange& range) {
    const double span = range.shallowest - range.deepest;
    const double t = span > 0 ? std::clamp((range.shallowest - depth) / span, 0.0, 1.0) : 1.0;
    // The deepest cut gives t 1 and hue 360, which fmod folds to 0, red.
    return FromHsv(210 + 150 * t, 0.85, 0.8);
}

Colour PaceColour(double pace) {
    // Pace 0.55 is halfway and gives hue 60.
    const double t = std::clamp((pace - 0.2) / (0.9 - 0.2), 0.0, 1.0);
    return FromHsv(120 * t, 0.85, 0.8);
}

}  // namespace scene
