// SPDX-License-Identifier: GPL-3.0-or-later
// One whole tick of the refresh cycle as the user gets it: the timer's handler (reading the
// controls, the levels, the two captions, the oscilloscope's redraw), then the event loop until
// the window has repainted what changed and put it on the screen, and a round trip to the X
// server, so that its work on the picture is in the time too. With DISPLAY set it runs on that
// X server (start one: Xvfb :N -screen 0 1280x800x24), the window shown and mapped; without it on
// Qt's offscreen platform, which has no screen to put the picture on (the context line
// "platform" says which). Wall time per tick is the figure.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include "panel/main_form.h"
#include "platform/image.h"
#include "ui_main_form.h"

namespace {

using vetrel::panel::TForm1;

void Tick(benchmark::State& state, vetrel::model::DeviceKind device,
          vetrel::model::SignalMode signal, int noise) {
    auto* form = new TForm1;
    form->Timer1->stop();  // the benchmark calls the handler as the timer would
    form->ShowCentred();
    const QDeadlineTimer deadline(10000);
    while (!form->windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!form->windowHandle()->isExposed()) {
        state.SkipWithError("the window was not exposed");
        delete form;
        return;
    }
    // The first tick makes the screen's picture; the ticks timed are the steady ones.
    form->Timer1Timer(form->Timer1);
    QCoreApplication::processEvents();
    vetrel::panel::Bench.DeviceKind = device;
    vetrel::panel::Bench.SignalMode = signal;
    vetrel::panel::Bench.NoiseLevel = noise;
    for (auto _ : state) {
        form->Timer1Timer(form->Timer1);
        QCoreApplication::processEvents();
        QGuiApplication::sync();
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
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(VETREL_PICTURES_DIR));
    benchmark::AddCustomContext("platform", QGuiApplication::platformName().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
