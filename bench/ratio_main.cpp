// Runs every benchmark, then prints each one's time as a ratio to the baselines of its group,
// measured in the same run. A benchmark named "group/baseline…" is a baseline of every other
// benchmark named "group/…". With --benchmark_repetitions the median of the repetitions
// counts; with --benchmark_enable_random_interleaving the repetitions of all benchmarks are
// run in a shuffled order, so that a slow spell of a shared machine does not fall on one side.
// Times are CPU times: on a shared machine the time spent waiting for a core is not the code's.
// Beside each ratio the two median times are printed in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the ratios of each group mean.
const std::map<std::string, std::string, std::less<>> kCaptions = {
    {"Step0.5",
     "time to build the 10,000-pass program (corner arcs, step 0.5: short depth texts) over the "
     "time to memcpy as many bytes; goal at most 5"},
    {"Step0.1",
     "time to build the 9,999-pass program (corner arcs, step 0.1: 13-digit depth texts) over the "
     "time to memcpy as many bytes; goal at most 5"},
    {"Linearity",
     "time to build 10,000 passes over the time to build 5,000; 2 means the time grows linearly"},
    {"RandomDoubles",
     "time of NumberToText over the time of std::to_chars in the form named, on 4,096 random "
     "finite doubles; below 1 is faster"},
    {"GeneratorValues",
     "time of NumberToText over the time of std::to_chars in the form named, on 4,096 whole "
     "millimetres and float steps times a pass number; below 1 is faster"},
    {"Toolpath10000",
     "time to read (ReadToolpath), measure (MeasureToolpath) or build the preview's scene of "
     "(BuildToolpathScene) the 10,000-pass corner-arc program over the time to generate it; goal "
     "for reading at most 3"},
    {"PreviewFrame",
     "time to paint one frame of the preview (top view, side view and legend at their first "
     "sizes) of the 10,000-pass program, fitted and zoomed in a thousand times, over the same for "
     "2 passes fitted; about 1 fitted: identical passes share one path; the frame's goal is at "
     "most 16 ms"},
    {"LargeProgram10MB",
     "time to turn a 10 MB surfacing program's bytes into the box's text (ProgramFromBytes), to "
     "read it, to read it and build its scene and index (all the preview does off the window's "
     "thread before the full picture), all of that as the background reader does it on its "
     "threads (OpenToPicture, CPU time of every thread), and one answer of each kind at a click or "
     "key, over the "
     "time to copy its bytes once"},
    {"LargeProgram100MB",
     "the same for a 100 MB surfacing program (about 3.6 million moves); goals: open to the full "
     "picture within 2 s, each answer within 50 ms"},
    {"TopViewFrame10MB",
     "segments drawn and time to make the top view's picture of a 10 MB surfacing program in a "
     "1280 x 800 view, fitted and zoomed 16 times, over the same without the frame's budget of "
     "segments, fitted"},
    {"TopViewFrame100MB", "the same for a 100 MB surfacing program (about 3.6 million moves)"},
    {"CycleTime10000",
     "time to estimate the cycle time (EstimateCycleTime) of the 10,000-pass corner-arc program "
     "over the time to read it"},
    {"CycleTime100MB",
     "time to estimate the cycle time of a 100 MB CAM surface of short moves over the time to "
     "read it; goal: the estimate adds at most 1 s"},
    {"TypedInputs",
     "time of TextToNumber over the time of std::from_chars on eight typed parameters; below 1 is "
     "faster"},
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                // In seconds, whatever unit the benchmark reports in.
                times_[run.run_name.str()].push_back(
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
        }
    }

    // False when a group has no caption: a ratio nobody can read is no figure.
    bool PrintRatios() const {
        std::map<std::string, std::vector<std::pair<std::string, double>>> baselines;
        std::map<std::string, double> medians;
        for (const auto& [name, times] : times_) {
            const auto [group, row] = Split(name);
            if (row.starts_with("baseline")) {
                baselines[group].emplace_back(row.substr(9), Median(times));
            } else {
                medians[name] = Median(times);
            }
        }
        std::printf(
            "\nMedian CPU time of each benchmark over the median time of its baseline, from the "
            "same run:\n");
        bool captioned = true;
        std::string lastGroup;
        for (const auto& [name, time] : medians) {
            const auto [group, row] = Split(name);
            const auto groupBaselines = baselines.find(group);
            if (groupBaselines == baselines.end()) continue;
            if (group != lastGroup) {
                const auto caption = kCaptions.find(group);
                captioned = captioned && caption != kCaptions.end();
                std::printf("%s: %s\n", group.c_str(),
                            caption == kCaptions.end() ? "no caption says what this ratio means"
                                                       : caption->second.c_str());
                lastGroup = group;
            }
            for (const auto& [baseline, baselineTime] : groupBaselines->second) {
                const std::string label = row + " / " + baseline;
                std::printf("  %-50s %7.2f   (%.3f ms / %.3f ms)\n", label.c_str(),
                            time / baselineTime, time * 1e3, baselineTime * 1e3);
            }
        }
        return captioned;
    }

  private:
    static std::pair<std::string, std::string> Split(const std::string& name) {
        const auto slash = name.find('/');
        return {name.substr(0, slash), name.substr(slash + 1)};
    }

    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool captioned = reporter.PrintRatios();
    benchmark::Shutdown();
    return captioned ? 0 : 1;
}
