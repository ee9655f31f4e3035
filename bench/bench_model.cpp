// SPDX-License-Identifier: GPL-3.0-or-later
// One redraw's trace synthesis on the 273 x 193 screen beside its floor: the least arithmetic a
// correct trace of that case needs. The floor is written for one case at a time, so it holds no
// test that the case settles: one sine per column; one exponential for each change of the
// level (the regulator's gain while it settles) and one for the peak clipper's cut; the pulse's
// phase and the envelope's step where the case has them; the two products and two roundings of
// a point (three with noise, and its draw); the envelope's two fields written and the point
// handed to the same kind of sink as the program's. It checks no range and no NaN, which these
// cases never reach. Before timing, each floor's points are checked to be the synthesis's, bit
// for bit: a floor that draws another trace would be no floor.
//
// Each iteration times the floor and the synthesis back to back, so that a busy machine slows
// both alike; the ratio of their sums is the figure to watch. The program prints the medians of
// the repetitions at the end. With --count N [CASE] it instead makes N redraws of each case (or of
// CASE), floor and synthesis, untimed: for counting instructions under callgrind (see
// docs/performance.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Round to nearest, halves to even, for values well inside the 32-bit range.
inline std::int32_t Nearest(double x) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 x 2^52
    return static_cast<std::int32_t>((x + kShift) - kShift);
}

// What sets a case's floor apart: the radio pulse, a settling gain, the peak clipper, the noise.
template <bool kPulse, bool kSettles, bool kClip, bool kNoise>
[[gnu::noinline]] void FloorRedraw(BenchState& state, NoiseGenerator& noise,
                                   const TraceSink& sink) {
    constexpr double kLn10 = std::numbers::ln10;
    constexpr double kPi = std::numbers::pi;
    const double columns = kColumns;
    const double columnsPerDiv = columns / 6;
    const double halfHeight = kHeight / 2.0 - 1;
    const std::int32_t middleRow = kHeight / 2;
    const double frequency = state.Frequency;
    const double timePerDiv = state.TimePerDiv;
    const double perVolt = 1.0 / state.VoltsPerDiv;    // a power of two in these cases
    const double perPeriod = 1.0 / state.PulsePeriod;  // likewise
    const std::int32_t input = state.InputLevel;
    const double outputLevel = state.OutputLevel;
    const double outputLevelLow = state.OutputLevelLow;
    std::int32_t clip = 0;
    if constexpr (kClip) {
        clip = Nearest(halfHeight * std::exp(kLn10 * state.Threshold / 20) * 0.5);
    }
    // The settling case makes its first exponential in its first column.
    double scale = kSettles ? 0.0 : halfHeight * std::exp(kLn10 * input / 20);
    double shownLevel = kSettles ? std::nan("") : input;
    double offset = state.EnvelopeTarget - input + 6;
    double target = state.EnvelopeTarget;
    state.EnvelopeOffset = offset;
    double level = outputLevelLow;
    double phaseInput = input;
    bool high = false;
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        double s = std::sin(c / columns * 96 * kPi * frequency / 8000 * timePerDiv);
        if constexpr (kPulse) {
            if (!high) {
                s = s / 2;
            }
            const double q = c * timePerDiv / columnsPerDiv * perPeriod;
            const double f = q - std::trunc(q);
            if (f >= 0.5 && high) {
                high = false;
                phaseInput = input - 6;
                target = outputLevelLow;
            } else if (f < 0.5 && !high) {
                high = true;
                phaseInput = input;
                target = outputLevel;
            }
        }
        if constexpr (kSettles) {
            offset = offset + (target - level) / 8 * timePerDiv;
            level =
                std::abs(level - target) / 15 * timePerDiv <= 0.001 ? target : phaseInput + offset;
            if (level != shownLevel) {
                shownLevel = level;
                scale = halfHeight * std::exp(kLn10 * level / 20);
            }
        }
        std::int32_t A = Nearest(scale * s * 0.5);
        if constexpr (kClip) {
            A = std::clamp(A, -clip, clip);
        }
        std::int32_t y = Nearest(A * 0.775 * perVolt);
        if constexpr (kNoise) {
            y += Nearest((noise.Next() * 60.0 - 30.0) * perVolt);
        }
        state.EnvelopeOffset = offset;
        if constexpr (kPulse) {
            state.EnvelopeTarget = target;
        }
        sink(c, middleRow - y);
    }
}

using Floor = void (*)(BenchState&, NoiseGenerator&, const TraceSink&);

struct Case {
    const char* name;
    DeviceKind device;
    SignalMode signal;
    std::int32_t noise;
    Floor floor;
};

const Case kCases[] = {
    {"off_sine", dkOff, smSine, kSilence, FloorRedraw<false, false, false, false>},
    {"compressor_radio_pulse", dkCompressor, smRadioPulse, kSilence,
     FloorRedraw<true, true, false, false>},
    {"peak_clipper_sine", dkPeakClipper, smSine, kSilence, FloorRedraw<false, false, true, false>},
    {"off_sine_noise", dkOff, smSine, kNoiseOn, FloorRedraw<false, false, false, true>},
};

struct Point {
    std::int32_t column, row;
    double offset, target;
    bool operator==(const Point& o) const {
        return column == o.column && row == o.row &&
               std::memcmp(&offset, &o.offset, sizeof offset) == 0 &&
               std::memcmp(&target, &o.target, sizeof target) == 0;
    }
};

// Three successive redraws of the case by the floor and by the synthesis, point for point.
bool FloorDrawsTheTrace(const Case& c) {
    BenchState a = MakeBench(c.device, c.signal, c.noise);
    BenchState b = a;
    NoiseGenerator na, nb;
    std::vector<Point> pa, pb;
    for (int redraw = 0; redraw < 3; ++redraw) {
        c.floor(a, na, [&](std::int32_t col, std::int32_t row) {
            pa.push_back({col, row, a.EnvelopeOffset, a.EnvelopeTarget});
        });
        SynthesizeTrace(b, nb, kWidth, kHeight, [&](std::int32_t col, std::int32_t row) {
            pb.push_back({col, row, b.EnvelopeOffset, b.EnvelopeTarget});
        });
    }
    return pa == pb && na.state() == nb.state();
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

void Synthesis(benchmark::State& run, const Case& c) {
    BenchState synthesised = MakeBench(c.device, c.signal, c.noise);
    BenchState floored = synthesised;
    NoiseGenerator synthesisNoise, floorNoise;
    std::int64_t sum = 0;
    const TraceSink sink = [&sum](std::int32_t col, std::int32_t row) { sum += col ^ row; };
    double floorNs = 0.0;
    double synthesisNs = 0.0;
    for (auto _ : run) {
        const Clock::time_point start = Clock::now();
        c.floor(floored, floorNoise, sink);
        benchmark::DoNotOptimize(sum);
        const Clock::time_point middle = Clock::now();
        SynthesizeTrace(synthesised, synthesisNoise, kWidth, kHeight, sink);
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
        std::printf("\nmedians of %s, %d columns per redraw; floor and synthesis timed in turn\n",
                    "the repetitions", kColumns);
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

// N redraws of every case (or of the one named) by the floor and by the synthesis, for an
// instruction count.
int CountOnly(long redraws, const char* only) {
    std::int64_t sum = 0;
    const TraceSink sink = [&sum](std::int32_t col, std::int32_t row) { sum += col ^ row; };
    for (const Case& c : kCases) {
        if (only != nullptr && std::strcmp(only, c.name) != 0) {
            continue;
        }
        BenchState floored = MakeBench(c.device, c.signal, c.noise);
        BenchState synthesised = floored;
        NoiseGenerator floorNoise, synthesisNoise;
        for (long i = 0; i < redraws; ++i) {
            c.floor(floored, floorNoise, sink);
            SynthesizeTrace(synthesised, synthesisNoise, kWidth, kHeight, sink);
        }
    }
    std::printf("%ld redraws of each case (checksum %lld)\n", redraws, static_cast<long long>(sum));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        if (!FloorDrawsTheTrace(c)) {
            std::fprintf(stderr, "the floor of %s draws another trace than the synthesis\n",
                         c.name);
            return 1;
        }
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--count") == 0) {
        return CountOnly(std::strtol(argv[2], nullptr, 10), argc == 4 ? argv[3] : nullptr);
    }
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, Synthesis, c)->Unit(benchmark::kMicrosecond);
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
