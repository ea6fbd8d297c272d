// The top view's transform from millimetres (Y up) to pixels (Y down): fitted to the scene's
// bounds at equal scale, centred in the room the margins leave for the dimension lines, then
// zoomed and panned by the operator. Pure.
//
// In a 656 × 400 view, the margins leave 656 - 104 - 104 = 448 × 400 - 44 - 64 = 292 pixels; the
// bounds (-3, -3) to (109, 69), 112 × 72 mm, fit at 4 pixels per mm (the width limits), so the
// origin lands at (104 + 12, 44 + 2 + 69 × 4) = (116, 322).
//   ZoomAbout(state, cursor, 1) scales by 1.25 and keeps the millimetre under the cursor there.
#pragma once

#include "scene/geometry.h"

namespace scene {

struct Size {
    double width = 0;
    double height = 0;
};

// Pixels kept free around the fitted drawing: room for the dimension lines and their values.
struct Margins {
    double left = 104;
    double top = 44;
    double right = 104;
    double bottom = 64;
};

struct ViewTransform {
    double scale = 1;  // pixels per mm
    Vec origin;        // where X0 Y0 lands, in pixels

    Vec ToPixels(Vec millimetres) const;
    Vec ToMillimetres(Vec pixels) const;
};

// What the operator did to the fitted view: zoom about a point, then a pan in pixels.
struct ViewState {
    double zoom = 1;
    Vec pan;
};

ViewTransform FitTransform(const Bounds& bounds, Size viewport, const Margins& margins = {});
ViewTransform Apply(const ViewTransform& fitted, const ViewState& state);

// Each wheel step zooms by 1.25 (a negative step out), keeping the point under the cursor in
// place; the zoom stays within 0.01 and 1000 times the fitted view.
ViewState ZoomAbout(const ViewState& state, Vec cursor, double steps);
ViewState PannedBy(const ViewState& state, Vec pixels);

// The step of a scale: the least of 1, 2 and 5 times a power of ten mm at least `pixels` long.
//   ScaleStep(4, 60) -> 20 (15 mm would do; 20 is the next step)
double ScaleStep(double pixelsPerMillimetre, double pixels);

}  // namespace scene
