// How long one frame of the toolpath preview takes with the GDI+ painter: the top view, the
// side view and the legend at the sizes they first have, built from the scene and painted into
// off-screen bitmaps as the window paints them. Prints the median of many frames in
// milliseconds for the 2-pass program (the baseline), the 10,000-pass one, the 10,000-pass one
// zoomed 1000 times into a corner arc and a 10 MB surfacing program fitted and zoomed 16 times,
// each one's ratio to the baseline and the segments its top view draws. A report, not a test:
// it asserts nothing about time.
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

#include "bench/surfacing_program.h"
#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/side_view.h"
#include "scene/stroke_budget.h"
#include "scene/top_view.h"
#include "win32/kai_font.h"
#include "win32/picture_painter.h"

namespace {

constexpr int kFrames = 41;
constexpr int kLargeFrames = 5;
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

scene::ToolpathScene SceneOf(const std::string& program) {
    return scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, 6.0);
}

std::string ContourProgram(const gcode::ContourParameters& parameters) {
    return std::get<gcode::ContourProgram>(gcode::GenerateContourProgram(parameters)).text;
}

// The median of `frames` frames in milliseconds; `zoom` times the fitted view about `about`, in
// mm. The count of segments the top view draws goes to `segments`.
double MedianFrame(const scene::ToolpathScene& built, const Gdiplus::Font& font, double zoom,
                   scene::Vec about, int frames, std::size_t& segments) {
    const scene::ViewTransform fitted = scene::FitTransform(*built.bounds, kTop);
    const scene::ViewTransform view = scene::Apply(
        fitted, scene::ZoomAbout({}, fitted.ToPixels(about), std::log(zoom) / std::log(1.25)));
    Canvas top(kTop);
    Canvas side(kSide);
    Canvas legend(kLegend);
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        const scene::Picture picture = scene::TopViewPicture(built, kTop, view, std::nullopt);
        top.Paint(picture, font);
        side.Paint(scene::SideViewPicture(built, kSide), font);
        legend.Paint(scene::LegendPicture(built, kLegend), font);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        segments = scene::StrokedSegments(picture.shapes);
    }
    std::nth_element(times.begin(), times.begin() + frames / 2, times.end());
    return times[frames / 2];
}

}  // namespace

int main() {
    const win32::GdiPlusSession session;
    const win32::KaiFont kai(USER_DEFAULT_SCREEN_DPI, 14);
    const auto font = win32::GdiPlusFont(kai);
    const double d = 13 / std::sqrt(2.0);
    const scene::Vec arc{13 - d, 53 + d};  // the middle of the arc at the top left corner
    std::size_t segments = 0;
    const double baseline =
        MedianFrame(SceneOf(ContourProgram({"100", "60", "1", "0.5", "6", "10"})), *font, 1, arc,
                    kFrames, segments);
    std::printf("GDI+ preview frame, median (segments the top view draws):\n");
    std::printf("  %-36s%8.2f ms  %7zu\n", "2 passes (baseline)", baseline, segments);
    const auto report = [&](const char* name, double time) {
        std::printf("  %-36s%8.2f ms  %7zu  (%.2f x baseline)\n", name, time, segments,
                    time / baseline);
    };
    const scene::ToolpathScene deep =
        SceneOf(ContourProgram({"100", "60", "5000", "0.5", "6", "10"}));
    report("10,000 passes", MedianFrame(deep, *font, 1, arc, kFrames, segments));
    report("10,000 passes, zoomed 1000x", MedianFrame(deep, *font, 1000, arc, kFrames, segments));
    const scene::ToolpathScene surface = SceneOf(MakeSurfacingProgram(10));
    report("10 MB surfacing", MedianFrame(surface, *font, 1, {50, 50}, kLargeFrames, segments));
    report("10 MB surfacing, zoomed 16x",
           MedianFrame(surface, *font, 16, {50, 50}, kLargeFrames, segments));
    return 0;
}
