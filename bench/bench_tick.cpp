// SPDX-License-Identifier: GPL-3.0-or-later
// One whole tick of the refresh cycle on the offscreen platform: reading the controls, the
// levels, the two captions, the oscilloscope's redraw and the widget's repaint.
#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include "panel/main_form.h"
#include "platform/image.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "ui_main_form.h"

namespace {

using vetrel::panel::TForm1;

void Tick(benchmark::State& state, vetrel::model::DeviceKind device,
          vetrel::model::SignalMode signal, int noise) {
    auto* form = new TForm1;
    form->Timer1->stop();  // the benchmark drives the ticks itself
    form->show();
    vetrel::panel::Bench.DeviceKind = device;
    vetrel::panel::Bench.SignalMode = signal;
    vetrel::panel::Bench.NoiseLevel = noise;
    for (auto _ : state) {
        form->Timer1Timer();
        form->ui().OscImage->repaint();
        form->ui().Label1->repaint();
        form->ui().Label2->repaint();
    }
    delete form;
}

void BM_TickStartState(benchmark::State& state) {
    Tick(state, vetrel::model::dkOff, vetrel::model::smSine, -1000);
}
void BM_TickCompressorRadioPulse(benchmark::State& state) {
    Tick(state, vetrel::model::dkCompressor, vetrel::model::smRadioPulse, -1000);
}
void BM_TickPlainChannelNoise(benchmark::State& state) {
    Tick(state, vetrel::model::dkOff, vetrel::model::smSine, -5);
}

BENCHMARK(BM_TickStartState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickCompressorRadioPulse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlainChannelNoise)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(VETREL_PICTURES_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
