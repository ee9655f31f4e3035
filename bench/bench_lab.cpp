// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab's two heavy cases: an amplitude characteristic of 1,000 levels (table, CSV and
// both plots) and the oscilloscope's picture at every combination of the panel's switches and
// track bars (6 devices x 3 signals x 2 noise settings x 5 time bases x 3 sensitivities = 540).
#include <QGuiApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include "lab/figures/plot.h"
#include "lab/measurements/characteristic.h"
#include "lab/measurements/scope.h"

namespace {

using namespace vetrel;

// 1,000 generator levels: the panel's range, -99 to 40 dB, swept over and over.
std::vector<std::int32_t> ThousandLevels() {
    std::vector<std::int32_t> levels;
    for (int i = 0; i < 1000; ++i) {
        levels.push_back(lab::kLowestLevel + i % (lab::kHighestLevel - lab::kLowestLevel + 1));
    }
    return levels;
}

lab::BenchSettings Limiter() {
    lab::BenchSettings s;
    s.device = model::dkLimiter;
    s.threshold = -10;
    return s;
}

void BM_Characteristic1000TableAndCsv(benchmark::State& state) {
    const auto levels = ThousandLevels();
    for (auto _ : state) {
        const lab::Characteristic c = lab::BuildCharacteristic(Limiter(), levels);
        benchmark::DoNotOptimize(lab::CharacteristicTable(c));
        benchmark::DoNotOptimize(lab::CharacteristicCsv(c));
    }
}

void BM_Characteristic1000Svg(benchmark::State& state) {
    const lab::Characteristic c = lab::BuildCharacteristic(Limiter(), ThousandLevels());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lab::CharacteristicSvg(c));
    }
}

void BM_Characteristic1000Png(benchmark::State& state) {
    const lab::Characteristic c = lab::BuildCharacteristic(Limiter(), ThousandLevels());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lab::CharacteristicPng(c));
    }
}

// Every combination, one redraw each from start-up; with the PNG's encoding or without.
void EveryCombination(benchmark::State& state, bool encode) {
    const model::DeviceKind devices[] = {model::dkLimiter,   model::dkCompressor,
                                         model::dkExpander,  model::dkPeakClipper,
                                         model::dkCompander, model::dkOff};
    const model::SignalMode modes[] = {model::smSine, model::smRadioPulse, model::smOff};
    for (auto _ : state) {
        int shots = 0;
        for (const auto device : devices) {
            for (const auto signal : modes) {
                for (const bool noise : {false, true}) {
                    for (int timeBase = 1; timeBase <= 5; ++timeBase) {
                        for (int sensitivity = 1; sensitivity <= 3; ++sensitivity) {
                            lab::BenchSettings s;
                            s.device = device;
                            s.signal = signal;
                            s.noise = noise;
                            s.level = 10;
                            s.threshold = -10;
                            s.timeBasePosition = timeBase;
                            s.sensitivityPosition = sensitivity;
                            const lab::ScopeShot shot = lab::RunScope(s, 1);
                            if (encode) {
                                benchmark::DoNotOptimize(lab::ScreenPng(shot.screen));
                            } else {
                                benchmark::DoNotOptimize(shot.screen.constBits());
                            }
                            ++shots;
                        }
                    }
                }
            }
        }
        state.counters["shots"] = shots;
    }
}

void BM_ScopeEveryCombination(benchmark::State& state) {
    EveryCombination(state, false);
}
void BM_ScopeEveryCombinationPng(benchmark::State& state) {
    EveryCombination(state, true);
}

BENCHMARK(BM_Characteristic1000TableAndCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Characteristic1000Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Characteristic1000Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeEveryCombination)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeEveryCombinationPng)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The PNG plot's fonts need a QGuiApplication; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QLocale::setDefault(QLocale::c());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
