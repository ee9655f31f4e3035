// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/scope.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

#include "lab/common/csv.h"
#include "lab/common/png.h"
#include "model/trace.h"
#include "platform/canvas.h"
#include "platform/number_text.h"
#include "screen/oscilloscope.h"
#include "screen/readouts.h"

namespace vetrel::lab {

ScopeShot RunScope(const BenchSettings& settings, int redraws) {
    ScopeShot shot;
    shot.bench = StartBench(settings);
    model::NoiseGenerator noise;
    shot.screen = QImage(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    platform::TCanvas canvas(&shot.screen);
    // Each redraw paints the whole screen anew, so the pictures before the last are painted over
    // unseen: those redraws only hand on what the next one reads (the envelope and the noise
    // generator), which the synthesis alone gives, point for point as the drawing would.
    for (int i = 1; i < redraws; ++i) {
        ReadPanel(shot.bench, settings);
        model::SynthesizeTrace(shot.bench, noise, kScreenWidth, kScreenHeight,
                               [](std::int32_t, std::int32_t) {});
    }
    ReadPanel(shot.bench, settings);
    {
        // The points of the last redraw, from copies: the drawing below then sees the same
        // envelope and noise as these.
        model::BenchState bench = shot.bench;
        model::NoiseGenerator draws = noise;
        model::SynthesizeTrace(bench, draws, kScreenWidth, kScreenHeight,
                               [&shot](std::int32_t c, std::int32_t row) {
                                   shot.points.push_back({c, row});
                               });
    }
    screen::DrawOscilloscope(canvas, kScreenWidth, kScreenHeight, shot.bench, noise);
    shot.levelReadout = screen::LevelReadout(shot.bench.OutputLevel);
    shot.voltageReadout = screen::VoltageReadout(shot.bench.OutputVoltage);
    return shot;
}

namespace {

// Qt's PNG "quality" chooses the compression level only: 70 is a light one.
constexpr int kPngQuality = 70;

}  // namespace

QByteArray ScreenPng(const QImage& screen) {
    // The screen holds three colours (the screen's, the graticule's and the trace's), so it is
    // written with a palette, and with a light compression (PNG is lossless at every level):
    // the same pixels in a fifth of the time of a full-colour file at the default level, and
    // about 2.5 kB.
    const QImage rgb = screen.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    QImage indexed(width, height, QImage::Format_Indexed8);
    CheckAllocated(rgb, width, height);
    CheckAllocated(indexed, width, height);
    QRgb palette[256];
    int colours = 0;
    uchar lastIndex = 0;
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = from[x];
            if (colours > 0 && c == palette[lastIndex]) {
                to[x] = lastIndex;  // most pixels repeat their left neighbour
                continue;
            }
            const QRgb* found = std::find(palette, palette + colours, c);
            if (found == palette + colours) {
                if (colours == 256) {
                    fits = false;
                    break;
                }
                palette[colours++] = c;
            }
            lastIndex = static_cast<uchar>(found - palette);
            to[x] = lastIndex;
        }
    }
    if (fits) {
        indexed.setColorTable(QList<QRgb>(palette, palette + colours));
        return EncodePng(indexed, kPngQuality);
    }
    return EncodePng(rgb, kPngQuality);
}

QByteArray PointsCsv(const ScopeShot& shot) {
    CsvWriter csv;
    csv.addRecord({QStringLiteral("Столбец"), QStringLiteral("Время, мс"), QStringLiteral("Строка"),
                   QStringLiteral("Напряжение, В")});
    // The column's time, as the synthesis takes it: (W - 2) / 6 columns per division.
    const double columnsPerDiv = (kScreenWidth - 2) / 6.0;
    for (const TracePoint& p : shot.points) {
        csv.addRecord(
            {QString::number(p.column),
             platform::FloatToStr(p.column * shot.bench.TimePerDiv / columnsPerDiv),
             QString::number(p.row),
             platform::FloatToStr(
                 std::nearbyint(PointVoltage(p.row, shot.bench.VoltsPerDiv) * 10000.0) / 10000.0)});
    }
    return csv.data();
}

double PointVoltage(std::int32_t row, double voltsPerDiv) {
    // Rows count down from the zero line at H div 2; a division is H div 4 rows high.
    return double(kScreenHeight / 2 - std::int64_t(row)) * voltsPerDiv / (kScreenHeight / 4);
}

QString ScopeSettingsLine(const BenchSettings& settings) {
    QString text =
        DeviceTitle(settings.device) + QStringLiteral("; ") + SignalTitle(settings.signal);
    if (settings.signal != model::smOff) {
        text += QStringLiteral(", ") + QString::number(settings.level) + QStringLiteral(" дБ, ") +
                QString::number(settings.frequency) + QStringLiteral(" Гц");
    }
    text += QStringLiteral("; порог ") + QString::number(settings.threshold) +
            QStringLiteral(" дБ; генератор шума ") +
            (settings.noise ? QStringLiteral("включён") : QStringLiteral("выключен"));
    return text;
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
