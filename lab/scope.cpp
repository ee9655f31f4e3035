#include "lab/scope.h"

#include <QBuffer>

#include "lab/csv.h"
#include "model/trace.h"
#include "panel/oscilloscope.h"
#include "panel/readouts.h"
#include "platform/canvas.h"
#include "platform/number_text.h"

namespace vetrel::lab {

ScopeShot RunScope(const BenchSettings& settings, int redraws) {
    ScopeShot shot;
    shot.bench = StartBench(settings);
    model::NoiseGenerator noise;
    shot.screen = QImage(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    platform::TCanvas canvas(&shot.screen);
    for (int i = 1; i <= redraws; ++i) {
        ReadPanel(shot.bench, settings);
        if (i == redraws) {
            // The points of the last redraw, from copies: the drawing below then sees the
            // same envelope and noise as these.
            model::BenchState bench = shot.bench;
            model::NoiseGenerator draws = noise;
            model::SynthesizeTrace(bench, draws, kScreenWidth, kScreenHeight,
                                   [&shot](std::int32_t c, std::int32_t row) {
                                       shot.points.push_back({c, row});
                                   });
        }
        panel::DrawOscilloscope(canvas, kScreenWidth, kScreenHeight, shot.bench, noise);
    }
    shot.levelReadout = panel::LevelReadout(shot.bench.OutputLevel);
    shot.voltageReadout = panel::VoltageReadout(shot.bench.OutputVoltage);
    return shot;
}

QByteArray ScreenPng(const QImage& screen) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    screen.save(&buffer, "PNG");
    return png;
}

QByteArray PointsCsv(const ScopeShot& shot) {
    CsvWriter csv;
    csv.addRecord(
        {QStringLiteral("Столбец"), QStringLiteral("Время, мс"), QStringLiteral("Строка")});
    // The column's time, as the synthesis takes it: (W - 2) / 6 columns per division.
    const double columnsPerDiv = (kScreenWidth - 2) / 6.0;
    for (const TracePoint& p : shot.points) {
        csv.addRecord({QString::number(p.column),
                       platform::FloatToStr(p.column * shot.bench.TimePerDiv / columnsPerDiv),
                       QString::number(p.row)});
    }
    return csv.data();
}

QString ScopeSummary(const BenchSettings& settings, int redraws, const ScopeShot& shot) {
    QString text = QStringLiteral("Осциллограф: ") + DeviceTitle(settings.device) +
                   QStringLiteral("; ") + SignalTitle(settings.signal);
    if (settings.signal != model::smOff) {
        text += QStringLiteral(", ") + QString::number(settings.level) + QStringLiteral(" дБ, ") +
                QString::number(settings.frequency) + QStringLiteral(" Гц");
    }
    text += QStringLiteral("; порог ") + QString::number(settings.threshold) +
            QStringLiteral(" дБ; генератор шума ") +
            (settings.noise ? QStringLiteral("включён") : QStringLiteral("выключен")) +
            QStringLiteral("\n");
    text += QStringLiteral("Развёртка ") + platform::FloatToStr(shot.bench.TimePerDiv) +
            QStringLiteral(" мс/дел, чувствительность ") +
            platform::FloatToStr(shot.bench.VoltsPerDiv) +
            QStringLiteral(" В/дел; обновлений экрана после пуска: ") + QString::number(redraws) +
            QStringLiteral("\n");
    text += QStringLiteral("Уровень на выходе: ") + shot.levelReadout +
            QStringLiteral(" дБ; напряжение на выходе: ") + shot.voltageReadout +
            QStringLiteral(" В\n");
    return text;
}

}  // namespace vetrel::lab
