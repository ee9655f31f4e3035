// SPDX-License-Identifier: GPL-3.0-or-later
// One redraw's trace synthesis on the 273 x 193 screen beside a floor that makes only the
// transcendental calls a redraw needs (one sine and two exponentials per column). Each
// iteration times the floor and the synthesis back to back, so that a busy machine slows both
// alike; the ratio of their sums is the figure to watch (at most 1.5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "model/bench_state.h"
#include "model/levels.h"
#include "model/trace.h"

namespace {

using namespace vetrel::model;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 273;
constexpr std::int32_t kHeight = 193;
constexpr std::int32_t kColumns = kWidth - 2;

BenchState MakeBench(DeviceKind device, SignalMode signal, std::int32_t noise) {
    BenchState state{};
    StartUpBench(state, -10);
    state.DeviceKind = device;
    state.SignalMode = signal;
    state.NoiseLevel = noise;
    state.InputLevel = 0;
    state.Frequency = 8000;
    state.TimePerDiv = TimeBaseTable[3];
    state.VoltsPerDiv = 1.0;
    ComputeLevels(state);
    return state;
}

// The transcendental calls of one redraw with a redraw's arguments: the sample's phase at
// 8000 Hz and 0.5 ms per division, a trace level that moves from column to column (0 to 2.7 dB)
// and the threshold, reloaded so that its exponential is made in every column.
double FloorRedraw() {
    constexpr double kLn10 = std::numbers::ln10;
    double threshold = -10.0;
    double sum = 0.0;
    for (std::int32_t column = 1; column <= kColumns; ++column) {
        const double c = column;
        benchmark::DoNotOptimize(threshold);
        const double level = c / 100;
        sum += std::sin(c / kColumns * 96 * std::numbers::pi * 8000 / 8000 * 0.5);
        sum += std::exp(kLn10 * level / 20);
        sum += std::exp(kLn10 * threshold / 20);
    }
    return sum;
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

void Synthesis(benchmark::State& run, DeviceKind device, SignalMode signal, std::int32_t noise) {
    BenchState state = MakeBench(device, signal, noise);
    NoiseGenerator generator;
    std::int64_t sum = 0;
    const TraceSink sink = [&sum](std::int32_t c, std::int32_t row) { sum += c ^ row; };
    double floorNs = 0.0;
    double synthesisNs = 0.0;
    for (auto _ : run) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(FloorRedraw());
        const Clock::time_point middle = Clock::now();
        SynthesizeTrace(state, generator, kWidth, kHeight, sink);
        benchmark::DoNotOptimize(sum);
        const Clock::time_point end = Clock::now();
        floorNs += Nanoseconds(middle - start);
        synthesisNs += Nanoseconds(end - middle);
    }
    const double n = static_cast<double>(run.iterations());
    run.counters["floor_ns"] = floorNs / n;
    run.counters["synthesis_ns"] = synthesisNs / n;
    run.counters["ratio"] = synthesisNs / floorNs;
}

// Keeps each benchmark's counters, one set per repetition, and prints their medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                Series& s = series_[r.benchmark_name()];
                s.floor.push_back(r.counters.at("floor_ns"));
                s.synthesis.push_back(r.counters.at("synthesis_ns"));
                s.ratio.push_back(r.counters.at("ratio"));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\nmedians of %s, %d columns per redraw\n", "the repetitions", kColumns);
        std::printf("%-36s %12s %12s %8s\n", "case", "synthesis ns", "floor ns", "ratio");
        for (const auto& [name, s] : series_) {
            std::printf("%-36s %12.0f %12.0f %8.2f\n", name.c_str(), Median(s.synthesis),
                        Median(s.floor), Median(s.ratio));
        }
    }

private:
    struct Series {
        std::vector<double> floor, synthesis, ratio;
    };

    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, Series> series_;
};

}  // namespace

int main(int argc, char** argv) {
    struct Case {
        const char* name;
        DeviceKind device;
        SignalMode signal;
        std::int32_t noise;
    };
    const Case cases[] = {
        {"off_sine", dkOff, smSine, kSilence},
        {"compressor_radio_pulse", dkCompressor, smRadioPulse, kSilence},
        {"peak_clipper_sine", dkPeakClipper, smSine, kSilence},
        {"off_sine_noise", dkOff, smSine, kNoiseOn},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name, Synthesis, c.device, c.signal, c.noise)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
