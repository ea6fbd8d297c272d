// The cost of the cycle time estimate beside reading the program it times: on the largest
// program the generator builds (10,000 passes with corner arcs, about 90,000 moves) and on a
// CAM surface of about 100 MB (some 3.4 million short straight moves), made here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "gcode/timing/cycle_time.h"

namespace {

const gcode::ContourParameters kLargest{"100", "60", "5000", "0.5", "6", "10"};

std::string Largest() {
    return std::get<gcode::ContourProgram>(gcode::GenerateContourProgram(kLargest)).text;
}

// Rows of 0.05 mm steps across a wavy surface, as a finishing toolpath, to 100 MB.
std::string Surface() {
    constexpr std::size_t kBytes = 100'000'000;
    std::string text = "G21 G90 G64 P0.01\nG0 X0 Y0 Z5\nG1 Z0 F2400\n";
    text.reserve(kBytes + 64);
    char line[64];
    for (long step = 0; text.size() < kBytes; ++step) {
        const long row = step / 2000;
        const long column = row % 2 == 0 ? step % 2000 : 1999 - step % 2000;
        const double x = static_cast<double>(column) * 0.05;
        const double y = static_cast<double>(row) * 0.5;
        const int length = std::snprintf(line, sizeof line, "X%.3f Y%.3f Z%.4f\n", x, y,
                                         -0.5 + 0.3 * std::sin(x * 0.2) * std::cos(y * 0.1));
        text.append(line, static_cast<std::size_t>(length));
    }
    return text + "G0 Z5\nM2\n";
}

void Read(benchmark::State& state, const std::string& program) {
    for (auto _ : state) {
        auto path = gcode::ReadToolpath(program);
        benchmark::DoNotOptimize(path);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(program.size()));
}

void Estimate(benchmark::State& state, const std::string& program) {
    const gcode::Toolpath path = gcode::ReadToolpath(program);
    const gcode::Machine machine = gcode::DefaultMachine();
    for (auto _ : state) {
        auto time = gcode::EstimateCycleTime(path.moves, machine);
        benchmark::DoNotOptimize(time);
    }
    state.counters["moves"] = static_cast<double>(path.moves.size());
}

BENCHMARK_CAPTURE(Read, largest, Largest())->Name("CycleTime10000/baseline_ReadToolpath");
BENCHMARK_CAPTURE(Estimate, largest, Largest())->Name("CycleTime10000/EstimateCycleTime");
BENCHMARK_CAPTURE(Read, surface, Surface())
    ->Name("CycleTime100MB/baseline_ReadToolpath")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(Estimate, surface, Surface())
    ->Name("CycleTime100MB/EstimateCycleTime")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
