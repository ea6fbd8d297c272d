// NumberToText beside std::to_chars in its shortest form and with 17 significant digits, and
// TextToNumber beside std::from_chars, on the same inputs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gcode/text/numeric_text.h"

namespace {

// Reinterprets 64 random bits as a double, with a fixed seed so that every run sees the same
// values; bit patterns that give infinity or NaN are dropped, so the loop keeps drawing until
// 4,096 finite values are kept.
std::vector<double> RandomDoubles() {
    std::mt19937_64 random(42);
    std::vector<double> values;
    while (values.size() < 4096) {
        const std::uint64_t bits = random();
        double v;
        // memcpy rather than a pointer cast reinterprets the bits without breaking the aliasing
        // rules.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

// What the generator converts: whole millimetres and a float step times the pass number.
std::vector<double> GeneratorValues() {
    std::vector<double> values;
    const float steps[] = {0.5f, 0.1f, 0.2f, 0.3f, 0.173f, 1.5f};
    // Each pass pushes two values, so the size climbs 2, 4, … and stops at exactly 4,096. Example:
    // i = 7 pushes 7.0, then 0.1f (steps[1]) widened to double and times 8; widening keeps the
    // float's rounding error, so the product is 0.800000011920928955…, not 0.8, and needs long
    // digit strings.
    for (int i = 1; values.size() < 4096; ++i) {
        values.push_back(static_cast<double>(i % 400));
        values.push_back(static_cast<double>(steps[i % 6]) * (i % 1000 + 1));
    }
    return values;
}

// Both vectors are built during static initialisation, before any benchmark runs, so generating
// them is never timed.
const std::vector<double> kRandom = RandomDoubles();
const std::vector<double> kGenerator = GeneratorValues();

void NumberToTextOn(benchmark::State& state, const std::vector<double>& values) {
    char buffer[gcode::kNumberTextRoom];
    for (auto _ : state) {
        for (const double v : values) {
            // DoNotOptimize on each result and ClobberMemory after each value keep the compiler
            // from dropping or hoisting conversions whose text is never read.
            benchmark::DoNotOptimize(gcode::WriteNumberText(v, buffer, std::end(buffer)));
            benchmark::ClobberMemory();
        }
    }
    // Items are numbers converted, so this rate compares directly with the ToChars rows run on the
    // same vector.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// std::to_chars in one of its forms: the shortest digits that read back, or 17 digits.
template <bool kShortest>
void ToChars(benchmark::State& state, const std::vector<double>& values) {
    // 32 chars is room for both forms. Example: -1.2345678901234567e-308 in 17 digits is 24 chars
    // (sign, 17 digits, point, e-308).
    char buffer[32];
    for (auto _ : state) {
        for (const double v : values) {
            if constexpr (kShortest) {
                benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, v));
            } else {
                // Precision 16 in scientific form means 16 digits after the point, 17 significant
                // digits in all.
                benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, v,
                                                       std::chars_format::scientific, 16));
            }
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void ToCharsShortestOn(benchmark::State& state, const std::vector<double>& values) {
    ToChars<true>(state, values);
}

void ToChars17DigitsOn(benchmark::State& state, const std::vector<double>& values) {
    ToChars<false>(state, values);
}

// The rows whose names begin "baseline" are what the ratio reporter divides NumberToText's time
// by; the two groups differ only in their input vector.
BENCHMARK_CAPTURE(ToCharsShortestOn, shortest, kRandom)
    ->Name("RandomDoubles/baseline_to_chars_shortest");
BENCHMARK_CAPTURE(ToChars17DigitsOn, digits17, kRandom)
    ->Name("RandomDoubles/baseline_to_chars_17_digits");
BENCHMARK_CAPTURE(NumberToTextOn, ours, kRandom)->Name("RandomDoubles/NumberToText");
BENCHMARK_CAPTURE(ToCharsShortestOn, shortest, kGenerator)
    ->Name("GeneratorValues/baseline_to_chars_shortest");
BENCHMARK_CAPTURE(ToChars17DigitsOn, digits17, kGenerator)
    ->Name("GeneratorValues/baseline_to_chars_17_digits");
BENCHMARK_CAPTURE(NumberToTextOn, ours, kGenerator)->Name("GeneratorValues/NumberToText");

// Both lists hold the same eight numbers in the same order, so TextToNumber and from_chars parse
// equal values and their times are comparable.
const std::vector<std::string> kTyped = {
    "100", "0.5",   "12.75", "60",
    "2",   "0.173", "3.175", "\xA3\xB1\xA3\xB0\xA3\xB0"};  // full-width 100
// from_chars reads no full-width digits; it is given their ASCII form.
const std::vector<std::string> kTypedAscii = {"100", "0.5",   "12.75", "60",
                                              "2",   "0.173", "3.175", "100"};

void TextToNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& text : kTyped) benchmark::DoNotOptimize(gcode::TextToNumber(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

void FromChars(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& text : kTypedAscii) {
            double v;
            // from_chars writes v through a reference, so v gets its own DoNotOptimize besides the
            // returned result.
            benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), v));
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTypedAscii.size()));
}

BENCHMARK(FromChars)->Name("TypedInputs/baseline_from_chars");
BENCHMARK(TextToNumber)->Name("TypedInputs/TextToNumber");

}  // namespace
