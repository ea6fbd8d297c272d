// A CAM-like program of 10 MB and of 100 MB (surfacing_program.h) and what the preview does
// with it off the window's
// thread: the file's bytes become the box's text, the reader reads it, the scene is built, the
// index from picture to lines is built; and what it answers on the window's thread at every
// click or key: the move near a point, the moves of a line, a step, the line that says a move.
// The whole of it as the window has it done, on the background reader's threads, is timed too.
// Each is timed against copying the program's bytes once, in the same run. The counters say
// what a move costs in memory (the move, its share of the scene and of the index). And the top
// view's picture of a frame, against the picture before a frame kept within its budget.
#include <benchmark/benchmark.h>

#include <cmath>
#include <future>
#include <string>
#include <variant>

#include "gcode/reader/toolpath.h"
#include "opening/program_file.h"
#include "scene/background_reader.h"
#include "scene/move_index.h"
#include "scene/panel_texts.h"
#include "scene/stroke_budget.h"
#include "scene/toolpath_scene.h"
#include "scene/top_view.h"
#include "scene/view_transform.h"
#include "surfacing_program.h"

namespace {

void CopyBytes(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    for (auto _ : state) {
        std::string copy = program;
        benchmark::DoNotOptimize(copy.data());
    }
}

void OpenBytes(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    for (auto _ : state) {
        auto opened = opening::ProgramFromBytes(program);
        benchmark::DoNotOptimize(opened);
    }
}

void Read(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    for (auto _ : state) {
        auto path = gcode::ReadToolpath(program);
        benchmark::DoNotOptimize(path);
    }
}

// All the reading thread does between a change and the full picture, the figures it measures on
// a second thread included (CPU time of every thread).
void ReadSceneIndex(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    std::size_t moves = 0;
    double sceneBytes = 0;
    double indexBytes = 0;
    for (auto _ : state) {
        const gcode::Toolpath path = gcode::ReadToolpath(program);
        const scene::ToolpathScene built = scene::BuildToolpathScene(path.moves, 6.0);
        const scene::MoveIndex index(path.moves);
        moves = path.moves.size();
        sceneBytes = 0;
        for (const scene::CutLayer& cut : built.cuts) {
            sceneBytes += static_cast<double>(sizeof cut + cut.path.segments.capacity() *
                                                               sizeof(scene::Segment));
        }
        for (const scene::Path& rapid : built.rapids) {
            sceneBytes += static_cast<double>(sizeof rapid +
                                              rapid.segments.capacity() * sizeof(scene::Segment));
        }
        indexBytes = static_cast<double>(index.Bytes());
        benchmark::DoNotOptimize(built);
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["move_bytes"] = sizeof(gcode::Move);
    state.counters["scene_bytes_per_move"] = sceneBytes / static_cast<double>(moves);
    state.counters["index_bytes_per_move"] = indexBytes / static_cast<double>(moves);
}

// What a window waits for between handing over a file's bytes and the full picture: the
// background reader's whole reading, its bytes made the box's text, with the threads it starts.
// Measured in CPU time of the whole process, the other threads' included; the real time beside
// it is what the operator waits.
void OpenToPicture(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    for (auto _ : state) {
        std::promise<scene::SharedReading> posted;
        scene::BackgroundReader reader(
            [&posted](scene::SharedReading reading) { posted.set_value(std::move(reading)); });
        reader.Read(
            [&program] {
                return std::get<gcode::CodePageText>(opening::ProgramFromBytes(program));
            },
            6.0);
        scene::SharedReading reading = posted.get_future().get();
        benchmark::DoNotOptimize(reading);
    }
}

// One answer of each kind the window asks for at a click or a key, at every size.
void Answers(benchmark::State& state) {
    const std::string& program = SurfacingProgram(state.range(0));
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    const scene::MoveIndex index(path.moves);
    std::size_t probe = 0;
    for (auto _ : state) {
        const gcode::Move& move = path.moves[(probe++ * 7919) % path.moves.size()];
        auto near = index.MoveNear(path.moves, {move.end.x, move.end.y}, 0.05);
        auto ofLine = index.MovesOfLine(move.line);
        auto next = scene::Stepped(near, scene::Step::Next, path.moves.size());
        auto words = scene::DescribeMove(move, gcode::ModesOfMove(path, *next));
        benchmark::DoNotOptimize(ofLine);
        benchmark::DoNotOptimize(words);
    }
    state.counters["moves"] = static_cast<double>(path.moves.size());
}

// The top view's picture of a frame of a 1280 × 800 view, fitted or zoomed 16 times about the
// middle: what either painter is handed. The counter says how many segments it draws. The
// baseline is the picture as it was before a frame kept within its budget of segments: every
// stroked path mapped, culled and thinned to half a pixel.
void TopViewFrame(benchmark::State& state, double zoom, bool bounded) {
    const std::string& program = SurfacingProgram(state.range(0));
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    const scene::ToolpathScene built = scene::BuildToolpathScene(path.moves, 6.0);
    const scene::Size viewport{1280, 800};
    const scene::ViewTransform fitted = scene::FitTransform(*built.bounds, viewport);
    const scene::ViewTransform view =
        scene::Apply(fitted, scene::ZoomAbout({}, {640, 400}, std::log(zoom) / std::log(1.25)));
    std::size_t segments = 0;
    for (auto _ : state) {
        scene::Picture picture;
        if (bounded) {
            picture = scene::TopViewPicture(built, viewport, view, std::nullopt);
        } else {
            const scene::Bounds pixels{{0, 0}, {viewport.width, viewport.height}};
            const auto add = [&](const scene::Path& stroked, double width) {
                picture.shapes.push_back(
                    {scene::Thinned(
                         scene::CulledTo(scene::Mapped(stroked, view.origin, view.scale, -1),
                                         pixels, width / 2 + 1, false),
                         0.5),
                     std::nullopt, scene::Pen{scene::palette::kRapid, width}});
            };
            for (const scene::CutLayer& cut : built.cuts) add(cut.path, 6 * view.scale);
            for (const scene::Path& rapid : built.rapids) add(rapid, 1);
            for (const scene::CutLayer& cut : built.cuts) add(cut.path, 2);
        }
        segments = scene::StrokedSegments(picture.shapes);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["segments_drawn"] = static_cast<double>(segments);
    state.counters["moves"] = static_cast<double>(path.moves.size());
}

void Unbounded(benchmark::State& state) {
    TopViewFrame(state, 1, false);
}
void Fitted(benchmark::State& state) {
    TopViewFrame(state, 1, true);
}
void ZoomedIn(benchmark::State& state) {
    TopViewFrame(state, 16, true);
}

BENCHMARK(CopyBytes)
    ->Name("LargeProgram10MB/baseline_CopyBytes")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBytes)
    ->Name("LargeProgram10MB/ProgramFromBytes")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Name("LargeProgram10MB/ReadToolpath")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSceneIndex)
    ->Name("LargeProgram10MB/ReadSceneIndex")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(OpenToPicture)
    ->Name("LargeProgram10MB/OpenToPicture")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(Answers)
    ->Name("LargeProgram10MB/OneAnswerOfEachKind")
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyBytes)
    ->Name("LargeProgram100MB/baseline_CopyBytes")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(OpenBytes)
    ->Name("LargeProgram100MB/ProgramFromBytes")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(Read)
    ->Name("LargeProgram100MB/ReadToolpath")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ReadSceneIndex)
    ->Name("LargeProgram100MB/ReadSceneIndex")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(OpenToPicture)
    ->Name("LargeProgram100MB/OpenToPicture")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(Answers)
    ->Name("LargeProgram100MB/OneAnswerOfEachKind")
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Unbounded)
    ->Name("TopViewFrame10MB/baseline_Unbounded")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Fitted)->Name("TopViewFrame10MB/Fitted")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomedIn)->Name("TopViewFrame10MB/ZoomedIn16x")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Unbounded)
    ->Name("TopViewFrame100MB/baseline_Unbounded")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Fitted)
    ->Name("TopViewFrame100MB/Fitted")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(ZoomedIn)
    ->Name("TopViewFrame100MB/ZoomedIn16x")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
