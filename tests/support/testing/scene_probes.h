// Test support: programs and the points of their top view whose colour any painter of the
// preview must show, and with what tool. Shared by the scene's own tests (on the picture) and
// by each painter's tests (on the image it renders), so that both check one table.
#pragma once

#include <string_view>
#include <vector>

#include "scene/colour.h"
#include "scene/geometry.h"
#include "testing/reference_programs.h"

// Two passes whose outlines differ: a 50 mm square at Z-1, then a 30 mm one at Z-2 that shares
// its lower-left part.
inline constexpr char kTwoOutlinesProgram[] =
    "G00 X0 Y0\nG01 Z-1 F100\nG01 X50\nG01 Y50\nG01 X0\nG01 Y0\n"
    "G01 Z-2\nG01 X30\nG01 Y30\nG01 X0\nG01 Y0\nG00 Z5\nM30\n";

// An L-shaped outline, clockwise: at (30, 30) it turns away from the inside, where the tool
// rounds the part's inner corner.
inline constexpr char kLShapedProgram[] =
    "G00 X0 Y0\nG01 Z-1 F100\nG01 Y60\nG01 X30\nG01 Y30\nG01 X60\nG01 Y0\nG01 X0\nG00 Z5\nM30\n";

// A full circle of radius 20 about (20, 0), clockwise from the origin.
inline constexpr char kCircleProgram[] = "G00 X0 Y0\nG01 Z-1 F100\nG02 X0 Y0 I20 J0\nG00 Z5\nM30\n";

enum class Shows {
    DeepestCut,     // the path in the deepest cut's colour
    ShallowestCut,  // the path in the shallowest cut's colour
    Background,     // nothing: outside the band and the part
    ToolBand,       // the band the tool sweeps, over the background
    Part,           // the part as the tool leaves it
    Origin,         // the origin marker
};

struct ScenePoint {
    const char* what;
    const char* program;
    double toolDiameter;
    scene::Vec at;  // mm
    Shows shows;
};

inline std::vector<ScenePoint> SceneProbes() {
    const char* square = kSquareReferenceProgram;
    const char* arcs = kArcReferenceProgram;
    const double d = 13 / 1.4142135623730951;  // the corner arcs' midpoints lie 45° off the axes
    const double e = 10 / 1.4142135623730951;  // and the part's corners 10 mm from the centres
    return {
        {"square: corner (0, 66)", square, 6, {0, 66}, Shows::DeepestCut},
        {"square: corner (106, 66)", square, 6, {106, 66}, Shows::DeepestCut},
        {"square: corner (106, 0)", square, 6, {106, 0}, Shows::DeepestCut},
        {"square: the origin X0 Y0", square, 6, {0, 0}, Shows::Origin},
        {"square: band outside the path, 2 of 3 mm", square, 6, {-2, 20}, Shows::ToolBand},
        {"square: beyond the band, 4 mm out", square, 6, {-4, 20}, Shows::Background},
        {"square: band inside the path, 2 of 3 mm", square, 6, {2, 20}, Shows::ToolBand},
        {"square: part, 4 mm in", square, 6, {4, 20}, Shows::Part},
        {"square: the part's corner stays square", square, 6, {3.8, 3.8}, Shows::Part},
        {"square: the part's middle", square, 6, {53, 33}, Shows::Part},
        {"square: no band without a tool", square, 0, {2, 20}, Shows::Background},
        {"square: no part without a tool", square, 0, {53, 33}, Shows::Background},
        {"arcs: midpoint of the arc at (13, 53)", arcs, 6, {13 - d, 53 + d}, Shows::DeepestCut},
        {"arcs: midpoint of the arc at (93, 53)", arcs, 6, {93 + d, 53 + d}, Shows::DeepestCut},
        {"arcs: midpoint of the arc at (93, 13)", arcs, 6, {93 + d, 13 - d}, Shows::DeepestCut},
        {"arcs: midpoint of the arc at (13, 13)", arcs, 6, {13 - d, 13 - d}, Shows::DeepestCut},
        {"arcs: corner (0, 66) cut off", arcs, 6, {0, 66}, Shows::Background},
        {"arcs: corner (106, 66) cut off", arcs, 6, {106, 66}, Shows::Background},
        {"arcs: corner (106, 0) cut off", arcs, 6, {106, 0}, Shows::Background},
        {"arcs: the part's corner is rounded", arcs, 6, {4.6, 4.6}, Shows::ToolBand},
        {"arcs: inside the part's round corner", arcs, 6, {13 - e + 1, 13 - e + 1}, Shows::Part},
        {"arcs: band just outside it", arcs, 6, {13 - e - 1, 13 - e - 1}, Shows::ToolBand},
        {"arcs: band across the path at the corner",
         arcs,
         6,
         {13 - d - 1, 53 + d + 1},
         Shows::ToolBand},
        {"two passes: shared by both", kTwoOutlinesProgram, 0, {15, 0}, Shows::DeepestCut},
        {"two passes: the first only", kTwoOutlinesProgram, 0, {50, 50}, Shows::ShallowestCut},
        {"two passes: the second only", kTwoOutlinesProgram, 0, {30, 20}, Shows::DeepestCut},
        {"L: the tool rounds the inner corner", kLShapedProgram, 6, {27.2, 27.2}, Shows::Part},
        {"L: band at the inner corner", kLShapedProgram, 6, {29, 29}, Shows::ToolBand},
        {"L: outer corner stays square", kLShapedProgram, 6, {3.8, 56.2}, Shows::Part},
        {"L: outside the notch", kLShapedProgram, 6, {45, 45}, Shows::Background},
        {"circle: top", kCircleProgram, 6, {20, 20}, Shows::DeepestCut},
        {"circle: centre", kCircleProgram, 6, {20, 0}, Shows::Part},
        {"circle: part near its edge", kCircleProgram, 6, {20, 16}, Shows::Part},
        {"circle: band inside", kCircleProgram, 6, {20, 18}, Shows::ToolBand},
        {"circle: band outside", kCircleProgram, 6, {20, 22}, Shows::ToolBand},
        {"circle: beyond", kCircleProgram, 6, {20, 24}, Shows::Background},
    };
}

// The colour a probe's point shows, given the depths the program's cuts span.
inline scene::Colour ExpectedColour(Shows shows, const scene::DepthRange& depths) {
    switch (shows) {
        case Shows::DeepestCut:
            return scene::DepthColour(depths.deepest, depths);
        case Shows::ShallowestCut:
            return scene::DepthColour(depths.shallowest, depths);
        case Shows::Background:
            return scene::palette::kBackground;
        case Shows::ToolBand:
            return scene::Over(scene::palette::kToolBand, scene::palette::kBackground);
        case Shows::Part:
            return scene::palette::kPartFill;
        case Shows::Origin:
            return scene::palette::kOrigin;
    }
    return {};
}
