// A CAM-like program of 10 MB and of 100 MB (3D surfacing: a raster of short G1 moves whose Z
// follows a surface), generated here, and what the preview does with it off the window's
// thread: the file's bytes become the box's text, the reader reads it, the scene is built, the
// index from picture to lines is built; and what it answers on the window's thread at every
// click or key: the move near a point, the moves of a line, a step, the line that says a move.
// The whole of it as the window has it done, on the background reader's threads, is timed too.
// Each is timed against copying the program's bytes once, in the same run. The counters say
// what a move costs in memory (the move, its share of the scene and of the index).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <variant>

#include "gcode/reader/toolpath.h"
#include "opening/program_file.h"
#include "scene/background_reader.h"
#include "scene/move_index.h"
#include "scene/panel_texts.h"
#include "scene/toolpath_scene.h"
#include "scene/top_view.h"
#include "scene/view_transform.h"

namespace {

// Rows 0.1 mm apart across a 100 mm square, 0.2 mm moves along them, until `megabytes` are
// written; Z a gentle wave, as a finishing pass over a mould leaves it.
std::string SurfacingProgram(std::size_t megabytes) {
    std::string program = "G21 G90 G17 G54\nT1 M6\nS12000 M3\nG0 Z5\nG0 X0 Y0\nG1 Z0 F1500\n";
    program.reserve(megabytes << 20);
    char line[64];
    for (int row = 0; program.size() < (megabytes << 20) - 64; ++row) {
        const double y = (row % 1000) * 0.1;
        for (int step = 0; step <= 500 && program.size() < (megabytes << 20) - 64; ++step) {
            const double x = row % 2 == 0 ? step * 0.2 : 100 - step * 0.2;
            const double z = -1 - 0.5 * std::sin(x / 7) * std::cos(y / 9);
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.4f\n", x, y, z);
            program += line;
        }
    }
    return program + "G0 Z5\nM30\n";
}

// Each made the first time it is asked for, so that the benchmarks of one size alone never wait
// for the other.
const std::string& Program(std::int64_t megabytes) {
    if (megabytes == 10) {
        static const std::string ten = SurfacingProgram(10);
        return ten;
    }
    static const std::string hundred = SurfacingProgram(100);
    return hundred;
}

void CopyBytes(benchmark::State& state) {
    const std::string& program = Program(state.range(0));
    for (auto _ : state) {
        std::string copy = program;
        benchmark::DoNotOptimize(copy.data());
    }
}

void OpenBytes(benchmark::State& state) {
    const std::string& program = Program(state.range(0));
    for (auto _ : state) {
        auto opened = opening::ProgramFromBytes(program);
        benchmark::DoNotOptimize(opened);
    }
}

void Read(benchmark::State& state) {
    const std::string& program = Program(state.range(0));
    for (auto _ : state) {
        auto path = gcode::ReadToolpath(program);
        benchmark::DoNotOptimize(path);
    }
}

// All the reading thread does between a change and the full picture, the figures it measures on
// a second thread included (CPU time of every thread).
void ReadSceneIndex(benchmark::State& state) {
    const std::string& program = Program(state.range(0));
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
    const std::string& program = Program(state.range(0));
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
    const std::string& program = Program(state.range(0));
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

// The top view's picture of a frame, fitted to a 1280 × 800 view: what either painter is handed.
// The counter says how many segments it draws.
void TopViewFrame(benchmark::State& state) {
    const std::string& program = Program(state.range(0));
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    const scene::ToolpathScene built = scene::BuildToolpathScene(path.moves, 6.0);
    const scene::Size viewport{1280, 800};
    const scene::ViewTransform view = scene::FitTransform(*built.bounds, viewport);
    std::size_t segments = 0;
    for (auto _ : state) {
        const scene::Picture picture = scene::TopViewPicture(built, viewport, view, std::nullopt);
        segments = 0;
        for (const scene::Shape& shape : picture.shapes) segments += shape.path.segments.size();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["segments_drawn"] = static_cast<double>(segments);
    state.counters["moves"] = static_cast<double>(path.moves.size());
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
BENCHMARK(TopViewFrame)
    ->Name("LargeProgram10MB/TopViewFrame")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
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

}  // namespace
