// How long one frame of the toolpath preview takes with the GDI+ painter: the top view, the
// side view and the legend at the sizes they first have, built from the scene and painted into
// off-screen bitmaps as the window paints them. Prints the median of many frames in
// milliseconds for the 2-pass program (the baseline), the 10,000-pass one and the 10,000-pass
// one zoomed 1000 times into a corner arc, and each one's ratio to the baseline. A report,
// not a test: it asserts nothing about time.
#include <windows.h>
// gdiplus.h builds on windows.h.
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/side_view.h"
#include "scene/top_view.h"
#include "win32/kai_font.h"
#include "win32/picture_painter.h"

namespace {

constexpr int kFrames = 41;
// The views' sizes in the preview at its first size, as on Linux.
constexpr scene::Size kTop{784, 534};
constexpr scene::Size kSide{784, 90};
constexpr scene::Size kLegend{784, 44};

// An off-screen bitmap of the screen's kind, as the window paints into.
class Canvas {
  public:
    explicit Canvas(scene::Size size)
        : dc_(::CreateCompatibleDC(nullptr)),
          bitmap_(::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height), 1, 32,
                                 nullptr)),
          previous_(::SelectObject(dc_, bitmap_)),
          area_(0, 0, static_cast<Gdiplus::REAL>(size.width),
                static_cast<Gdiplus::REAL>(size.height)) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        ::SelectObject(dc_, previous_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }

    void Paint(const scene::Picture& picture, const Gdiplus::Font& font) {
        Gdiplus::Graphics graphics(dc_);
        win32::PaintPicture(graphics, picture, area_, font);
    }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    Gdiplus::RectF area_;
};

// The median frame in milliseconds; `zoom` times the fitted view, about the middle of the arc
// at the top left corner.
double MedianFrame(const gcode::ContourParameters& parameters, const Gdiplus::Font& font,
                   double zoom) {
    const auto outcome = gcode::GenerateContourProgram(parameters);
    const std::string& program = std::get<gcode::ContourProgram>(outcome).text;
    const scene::ToolpathScene built =
        scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, 6.0);
    const scene::ViewTransform fitted = scene::FitTransform(*built.bounds, kTop);
    const double d = 13 / std::sqrt(2.0);
    const scene::Vec corner = fitted.ToPixels({13 - d, 53 + d});
    const scene::ViewTransform view =
        scene::Apply(fitted, scene::ZoomAbout({}, corner, std::log(zoom) / std::log(1.25)));
    Canvas top(kTop);
    Canvas side(kSide);
    Canvas legend(kLegend);
    std::vector<double> times;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        top.Paint(scene::TopViewPicture(built, kTop, view, std::nullopt), font);
        side.Paint(scene::SideViewPicture(built, kSide), font);
        legend.Paint(scene::LegendPicture(built, kLegend), font);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + kFrames / 2, times.end());
    return times[kFrames / 2];
}

}  // namespace

int main() {
    const win32::GdiPlusSession session;
    const win32::KaiFont kai(USER_DEFAULT_SCREEN_DPI, 14);
    const auto font = win32::GdiPlusFont(kai);
    const gcode::ContourParameters twoPasses{"100", "60", "1", "0.5", "6", "10"};
    const gcode::ContourParameters tenThousand{"100", "60", "5000", "0.5", "6", "10"};
    const double baseline = MedianFrame(twoPasses, *font, 1);
    std::printf("GDI+ preview frame, median of %d:\n", kFrames);
    std::printf("  2 passes (baseline)           %8.2f ms\n", baseline);
    for (const auto& [name, zoom] :
         {std::pair{"10,000 passes", 1.0}, std::pair{"10,000 passes, zoomed 1000x", 1000.0}}) {
        const double time = MedianFrame(tenThousand, *font, zoom);
        std::printf("  %-30s%8.2f ms  (%.2f x baseline)\n", name, time, time / baseline);
    }
    return 0;
}
