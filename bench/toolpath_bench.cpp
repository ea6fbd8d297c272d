// Reading the largest program the generator builds (10,000 passes with corner arcs, about
// 90,000 moves), and building the preview's scene of it, beside generating it: the reader and
// the preview have to keep up with the generator.
#include <benchmark/benchmark.h>

#include <string>

#include "gcode/contour/contour_generator.h"
#include "gcode/figures/toolpath_figures.h"
#include "gcode/reader/toolpath.h"
#include "scene/toolpath_scene.h"

namespace {

// Every benchmark in this file uses these same parameters, so each time divides meaningfully by
// the generation baseline.
const gcode::ContourParameters kLargest{"100", "60", "5000", "0.5", "6", "10"};

void Generate(benchmark::State& state) {
    for (auto _ : state) {
        // Generating is the baseline: the reporter shows each other row as a multiple of this
        // time.
        auto outcome = gcode::GenerateContourProgram(kLargest);
        benchmark::DoNotOptimize(outcome);
    }
}

void Read(benchmark::State& state) {
    // Generating the program happens before the timed loop, so only reading is measured.
    const auto outcome = gcode::GenerateContourProgram(kLargest);
    // std::get throws if the outcome holds something other than a ContourProgram, which ends the
    // run instead of timing a read of nothing.
    const std::string& program = std::get<gcode::ContourProgram>(outcome).text;
    std::size_t moves = 0;
    for (auto _ : state) {
        auto path = gcode::ReadToolpath(program);
        moves = path.moves.size();
        benchmark::DoNotOptimize(path);
    }
    // The count is taken from the last iteration; every iteration reads the same text, so every
    // count is equal.
    state.counters["moves"] = static_cast<double>(moves);
    // Setting bytes per iteration lets the report show how fast the program text is read.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(program.size()));
}

void Measure(benchmark::State& state) {
    const auto outcome = gcode::GenerateContourProgram(kLargest);
    // Reading happens once outside the loop, so MeasureToolpath alone is timed on the moves.
    const auto path = gcode::ReadToolpath(std::get<gcode::ContourProgram>(outcome).text);
    for (auto _ : state) {
        auto figures = gcode::MeasureToolpath(path.moves);
        benchmark::DoNotOptimize(figures);
    }
}

void BuildScene(benchmark::State& state) {
    const auto outcome = gcode::GenerateContourProgram(kLargest);
    // As in Measure, the reading is done up front, so only building the scene is timed.
    const auto path = gcode::ReadToolpath(std::get<gcode::ContourProgram>(outcome).text);
    for (auto _ : state) {
        auto built = scene::BuildToolpathScene(path.moves, 6.0);
        benchmark::DoNotOptimize(built);
    }
}

BENCHMARK(Generate)->Name("Toolpath10000/baseline_GenerateContourProgram");
BENCHMARK(Read)->Name("Toolpath10000/ReadToolpath");
BENCHMARK(Measure)->Name("Toolpath10000/MeasureToolpath");
BENCHMARK(BuildScene)->Name("Toolpath10000/BuildToolpathScene");

}  // namespace
