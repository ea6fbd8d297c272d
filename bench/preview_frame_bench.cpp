// One frame of the toolpath preview as the window paints it: the top view, the side view and
// the legend at the sizes they first have, built from the scene and painted by QPainter into
// images. The 10,000-pass program against the 2-pass one: identical passes share one path, so
// a frame should cost about the same. And a frame of a 10 MB and of a 100 MB surfacing program,
// fitted and zoomed 16 times about the middle: each frame draws no more segments than its budget.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "app/picture_painter.h"
#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/side_view.h"
#include "scene/top_view.h"
#include "surfacing_program.h"

namespace {

// The views' sizes in the preview at its first size.
constexpr QSize kTop(784, 534);
constexpr QSize kSide(784, 90);
constexpr QSize kLegend(784, 44);

// Text needs a GUI application; one serves every benchmark.
void NeedGuiApplication() {
    static int argc = 1;
    static char name[] = "preview_frame_bench";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QGuiApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

scene::Size SizeOf(QSize size) {
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

// Paints the three views of `built`; `zoom` times the fitted view about `about`, in mm.
void PaintFrames(benchmark::State& state, const scene::ToolpathScene& built, double zoom,
                 scene::Vec about) {
    QImage top(kTop, QImage::Format_RGB32);
    QImage side(kSide, QImage::Format_RGB32);
    QImage legend(kLegend, QImage::Format_RGB32);
    const scene::ViewTransform fitted = scene::FitTransform(*built.bounds, SizeOf(kTop));
    const scene::ViewTransform view = scene::Apply(
        fitted, scene::ZoomAbout({}, fitted.ToPixels(about), std::log(zoom) / std::log(1.25)));
    for (auto _ : state) {
        QPainter topPainter(&top);
        app::PaintPicture(topPainter, scene::TopViewPicture(built, SizeOf(kTop), view, {}),
                          top.rect());
        QPainter sidePainter(&side);
        app::PaintPicture(sidePainter, scene::SideViewPicture(built, SizeOf(kSide)), side.rect());
        QPainter legendPainter(&legend);
        app::PaintPicture(legendPainter, scene::LegendPicture(built, SizeOf(kLegend)),
                          legend.rect());
        benchmark::DoNotOptimize(top.bits());
    }
}

// `zoom` times the fitted view, about the middle of the arc at the top left corner.
void Frame(benchmark::State& state, const gcode::ContourParameters& parameters, double zoom = 1) {
    NeedGuiApplication();
    const auto outcome = gcode::GenerateContourProgram(parameters);
    const std::string& program = std::get<gcode::ContourProgram>(outcome).text;
    const scene::ToolpathScene built =
        scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, 6.0);
    const double d = 13 / std::sqrt(2.0);
    PaintFrames(state, built, zoom, {13 - d, 53 + d});
}

void TwoPasses(benchmark::State& state) {
    Frame(state, {"100", "60", "1", "0.5", "6", "10"});
}
void TenThousandPasses(benchmark::State& state) {
    Frame(state, {"100", "60", "5000", "0.5", "6", "10"});
}

// At the deepest zoom the arcs are tens of thousands of pixels long and the band's pen
// thousands of pixels wide.
void TenThousandPassesZoomedIn(benchmark::State& state) {
    Frame(state, {"100", "60", "5000", "0.5", "6", "10"}, 1000);
}

void Surfacing(benchmark::State& state, double zoom) {
    NeedGuiApplication();
    const scene::ToolpathScene built =
        scene::BuildToolpathScene(gcode::ReadToolpath(SurfacingProgram(state.range(0))).moves, 6.0);
    PaintFrames(state, built, zoom, {50, 50});
}
void SurfacingFitted(benchmark::State& state) {
    Surfacing(state, 1);
}
void SurfacingZoomedIn(benchmark::State& state) {
    Surfacing(state, 16);
}

BENCHMARK(TwoPasses)->Name("PreviewFrame/baseline_TwoPasses")->Unit(benchmark::kMillisecond);
BENCHMARK(TenThousandPasses)->Name("PreviewFrame/TenThousandPasses")->Unit(benchmark::kMillisecond);
BENCHMARK(TenThousandPassesZoomedIn)
    ->Name("PreviewFrame/TenThousandPassesZoomedIn")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SurfacingFitted)
    ->Name("PreviewFrame/Surfacing10MB")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SurfacingZoomedIn)
    ->Name("PreviewFrame/Surfacing10MBZoomedIn16x")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SurfacingFitted)
    ->Name("PreviewFrame/Surfacing100MB")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(SurfacingZoomedIn)
    ->Name("PreviewFrame/Surfacing100MBZoomedIn16x")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
