// The largest programs the generator builds (about 10,000 passes with corner arcs), each beside
// a memcpy of as many bytes: step 0.5 has the shortest depth texts, step 0.1 thirteen-digit
// ones. Half as many passes beside the full count shows that the time grows linearly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gcode/contour/contour_generator.h"

namespace {

// Corner arcs, so that each pass holds nine lines.
gcode::ContourParameters Program(const char* depth, const char* step) {
    return {"100", "60", depth, step, "6", "10"};
}

// depth / step passes: 5000 / 0.5 gives 10,000; 1000 / 0.1 gives 9,999 (the float nearest 0.1
// is a little above it).
const gcode::ContourParameters kStepHalf = Program("5000", "0.5");
const gcode::ContourParameters kStepTenth = Program("1000", "0.1");
const gcode::ContourParameters kStepHalfHalfAsDeep = Program("2500", "0.5");

void Generate(benchmark::State& state, const gcode::ContourParameters& parameters) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto outcome = gcode::GenerateContourProgram(parameters);
        bytes = std::get<gcode::ContourProgram>(outcome).text.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void CopySameBytes(benchmark::State& state, const gcode::ContourParameters& parameters) {
    const auto outcome = gcode::GenerateContourProgram(parameters);
    const std::string& program = std::get<gcode::ContourProgram>(outcome).text;
    std::vector<char> copy(program.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), program.data(), program.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(program.size()));
}

BENCHMARK_CAPTURE(CopySameBytes, step_half, kStepHalf)->Name("Step0.5/baseline_memcpy");
BENCHMARK_CAPTURE(Generate, step_half, kStepHalf)->Name("Step0.5/GenerateContourProgram");
BENCHMARK_CAPTURE(CopySameBytes, step_tenth, kStepTenth)->Name("Step0.1/baseline_memcpy");
BENCHMARK_CAPTURE(Generate, step_tenth, kStepTenth)->Name("Step0.1/GenerateContourProgram");
BENCHMARK_CAPTURE(Generate, half, kStepHalfHalfAsDeep)->Name("Linearity/baseline_5000_passes");
BENCHMARK_CAPTURE(Generate, full, kStepHalf)->Name("Linearity/10000_passes");

}  // namespace
