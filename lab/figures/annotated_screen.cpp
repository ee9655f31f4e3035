// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/figures/annotated_screen.h"

#include "platform/number_text.h"

namespace vetrel::lab {

// Everything is placed from the screen's top left corner (kLeft, kTop) and its doubled size; the
// margins around it hold the title, the scales and the readouts. A change of kZoom or of the
// margins has to fit kAnnotatedSize, which is fixed elsewhere.
void DrawAnnotatedScreen(Painter& painter, const BenchSettings& settings, int redraws,
                         const ScopeShot& shot, const QString& title) {
    // The screen twice its size, pixels kept square and sharp, with the graticule's scales
    // written beside its lines: time under the vertical ones, voltage left of the horizontal.
    constexpr double kZoom = 2;
    constexpr double kLeft = 84;
    constexpr double kTop = 92;
    const double width = kScreenWidth * kZoom;
    const double height = kScreenHeight * kZoom;
    // The scales are taken from the bench as it was in this shot, so the numbers beside the
    // graticule belong to the curve drawn.
    const double timePerDiv = shot.bench.TimePerDiv;
    const double voltsPerDiv = shot.bench.VoltsPerDiv;
    painter.Text(QPointF(kAnnotatedSize.width() / 2.0, 28), title, Align::Centre, 15, true);
    painter.Text(QPointF(kAnnotatedSize.width() / 2.0, 52), ScopeSettingsLine(settings),
                 Align::Centre, 13);
    painter.Text(
        QPointF(kAnnotatedSize.width() / 2.0, 72),
        QStringLiteral("развёртка ") + platform::FloatToStr(timePerDiv) +
            QStringLiteral(" мс/дел, чувствительность ") + platform::FloatToStr(voltsPerDiv) +
            QStringLiteral(" В/дел; обновлений экрана после пуска: ") + QString::number(redraws),
        Align::Centre, 13);
    painter.Image(QRectF(kLeft, kTop, width, height), shot.screen);
    const QColor tick(0, 0, 0);
    // Six divisions need seven marks, both edges included. At 0.5 ms per division the labels run
    // from 0 to 3.
    for (int i = 0; i <= 6; ++i) {
        // The division comes first, in whole pixels: 273 / 6 gives 45, so the marks fall on
        // columns 0, 45 … 270. The added 0.5 aims at the middle of the pixel, and only then is the
        // zoom applied: the last mark is at 84 + 270.5 * 2 = 625.
        const double x = kLeft + (i * (kScreenWidth / 6) + 0.5) * kZoom;
        painter.Line(QPointF(x, kTop + height), QPointF(x, kTop + height + 6), tick, 1);
        painter.Text(QPointF(x, kTop + height + 22), platform::FloatToStr(i * timePerDiv),
                     Align::Centre, 13);
    }
    for (int j = 0; j <= 4; ++j) {
        // Rows are found in the same way: 193 / 4 gives 48, so the middle mark, j = 2, is at 92 +
        // 96.5 * 2 = 285, exactly half-way down the screen.
        const double y = kTop + (j * (kScreenHeight / 4) + 0.5) * kZoom;
        painter.Line(QPointF(kLeft - 6, y), QPointF(kLeft, y), tick, 1);
        // Rows count downwards and voltage upwards, hence 2 - j: at 1 V per division the labels
        // from the top are 2, 1, 0, -1, -2.
        painter.Text(QPointF(kLeft - 10, y + 5), platform::FloatToStr((2 - j) * voltsPerDiv),
                     Align::Right, 13);
    }
    painter.Text(QPointF(kLeft + width / 2, kTop + height + 46), QStringLiteral("Время, мс"),
                 Align::Centre, 14);
    painter.Text(QPointF(24, kTop + height / 2), QStringLiteral("Напряжение, В"), Align::Centre, 14,
                 false, true);
    painter.Text(QPointF(kLeft + width / 2, kTop + height + 72),
                 QStringLiteral("Индикаторы: уровень на выходе ") + shot.levelReadout +
                     QStringLiteral(" дБ, напряжение на выходе ") + shot.voltageReadout +
                     QStringLiteral(" В"),
                 Align::Centre, 13);
}

// The drawing is the same for every format; only RenderPicture() is told which one to produce. The
// title is supplied here, so DrawAnnotatedScreen() can be used under another heading.
QByteArray AnnotatedScreen(PictureFormat format, const BenchSettings& settings, int redraws,
                           const ScopeShot& shot) {
    return RenderPicture(format, kAnnotatedSize, 1.0, [&](Painter& painter) {
        DrawAnnotatedScreen(painter, settings, redraws, shot, QStringLiteral("Осциллограмма"));
    });
}

}  // namespace vetrel::lab
