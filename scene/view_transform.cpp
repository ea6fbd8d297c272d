#include "scene/view_transform.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {

constexpr double kWheelStep = 1.25;
constexpr double kMinZoom = 0.01;
// A thousand times the fitted view shows micrometres and keeps pixel coordinates small enough
// for any raster engine.
constexpr double kMaxZoom = 1000;

}  // namespace

Vec ViewTransform::ToPixels(Vec millimetres) const {
    return {origin.x + millimetres.x * scale, origin.y - millimetres.y * scale};
}

Vec ViewTransform::ToMillimetres(Vec pixels) const {
    return {(pixels.x - origin.x) / scale, (origin.y - pixels.y) / scale};
}

ViewTransform FitTransform(const Bounds& bounds, Size viewport, const Margins& margins) {
    const double roomX = std::max(viewport.width - margins.left - margins.right, 1.0);
    const double roomY = std::max(viewport.height - margins.top - margins.bottom, 1.0);
    // A drawing of no width or no height is fitted by its other side alone.
    double scale = 1;
    if (bounds.Width() > 0 && bounds.Height() > 0) {
        scale = std::min(roomX / bounds.Width(), roomY / bounds.Height());
    } else if (bounds.Width() > 0) {
        scale = roomX / bounds.Width();
    } else if (bounds.Height() > 0) {
        scale = roomY / bounds.Height();
    }
    const Vec centre = (bounds.min + bounds.max) * 0.5;
    const Vec roomCentre{margins.left + roomX / 2, margins.top + roomY / 2};
    return {scale, {roomCentre.x - centre.x * scale, roomCentre.y + centre.y * scale}};
}

ViewTransform Apply(const ViewTransform& fitted, const ViewState& state) {
    return {fitted.scale * state.zoom, fitted.origin * state.zoom + state.pan};
}

ViewState ZoomAbout(const ViewState& state, Vec cursor, double steps) {
    const double zoom = std::clamp(state.zoom * std::pow(kWheelStep, steps), kMinZoom, kMaxZoom);
    // p = fitted * zoom + pan: the point at the cursor keeps its place.
    return {zoom, cursor - (cursor - state.pan) * (zoom / state.zoom)};
}

ViewState PannedBy(const ViewState& state, Vec pixels) {
    return {state.zoom, state.pan + pixels};
}

double ScaleStep(double pixelsPerMillimetre, double pixels) {
    const double least = pixels / pixelsPerMillimetre;
    double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (;; decade *= 10) {
        for (const double step : {1.0, 2.0, 5.0}) {
            if (step * decade >= least * (1 - 1e-12)) return step * decade;
        }
    }
}

}  // namespace scene
