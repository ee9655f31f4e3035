// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/characteristic.h"

#include <QStringList>

#include <algorithm>

#include "lab/common/csv.h"
#include "screen/readouts.h"

namespace vetrel::lab {

// Turns a list of generator levels into a measured level curve and renders it as an aligned text
// table or as CSV. The sweep helpers supply the levels, and BuildCharacteristic runs a separate
// bench for each one and keeps the readings unrounded in a row. Rounding happens only on output,
// where both renderers take their cells from CharacteristicHeader and CharacteristicFields, so the
// two formats show the same columns and the same text.
LevelRange DefaultRange(model::DeviceKind device) {
    switch (device) {
        case model::dkLimiter:
        case model::dkPeakClipper:
            return {-20, 20};
        case model::dkExpander:
            return {0, -20};
        case model::dkCompressor:
        case model::dkCompander:
        case model::dkOff:
            return {0, -40};
    }
    // Reached only by a value that is none of the enumerators above.
    return {0, -40};
}

std::vector<std::int32_t> LevelSweep(std::int32_t from, std::int32_t to, std::int32_t step) {
    std::vector<std::int32_t> levels;
    const std::int32_t direction = to >= from ? 1 : -1;
    // The counter is 64 bits wide so that stepping past a limit near the ends of int32 cannot
    // overflow; each value pushed lies between the two ends and fits the cast. From 0 to -20 in
    // steps of 6 this gives 0, -6, -12, -18. Equal ends give one level, and a step of 0 would
    // never leave the loop.
    for (std::int64_t level = from; direction > 0 ? level <= to : level >= to;
         level += std::int64_t(direction) * step) {
        levels.push_back(static_cast<std::int32_t>(level));
    }
    return levels;
}

Characteristic BuildCharacteristic(const BenchSettings& settings,
                                   const std::vector<std::int32_t>& levels) {
    Characteristic result{settings, {}};
    result.rows.reserve(levels.size());
    for (const std::int32_t level : levels) {
        // The swept level goes into a copy, so result.settings keeps the caller's level, which
        // need not match any row.
        BenchSettings at = settings;
        at.level = level;
        model::BenchState bench = StartBench(at);
        ReadPanel(bench, at);
        result.rows.push_back({level, bench.InputLevel, bench.OutputLevel, bench.OutputLevelLow,
                               bench.OutputVoltage});
    }
    return result;
}

QString CharacteristicTitle(const BenchSettings& settings) {
    QString title = QStringLiteral("Амплитудная характеристика: ") + DeviceTitle(settings.device);
    if (settings.device == model::dkLimiter || settings.device == model::dkPeakClipper) {
        title += QStringLiteral(", порог ") + QString::number(settings.threshold) +
                 QStringLiteral(" дБ");
    }
    title += QStringLiteral("; ") + SignalTitle(settings.signal);
    // The noise generator feeds only the compander's channel and the plain channel.
    if (settings.device == model::dkCompander || settings.device == model::dkOff) {
        title += settings.noise ? QStringLiteral("; генератор шума включён")
                                : QStringLiteral("; генератор шума выключен");
    }
    return title;
}

QStringList CharacteristicHeader() {
    return {QStringLiteral("Уровень генератора, дБ"), QStringLiteral("Уровень на выходе, дБ"),
            QStringLiteral("Уровень в фазе -6 дБ, дБ"), QStringLiteral("Напряжение на выходе, В")};
}

// The order must follow CharacteristicHeader, since cells are matched to columns by position
// alone. The row's inputLevel is not among them.
QStringList CharacteristicFields(const CharacteristicRow& row) {
    return {QString::number(row.generatorLevel), screen::LevelReadout(row.outputLevel),
            screen::LevelReadout(row.outputLevelLow), screen::VoltageReadout(row.outputVoltage)};
}

QString CharacteristicTable(const Characteristic& characteristic) {
    const QStringList header = CharacteristicHeader();
    std::vector<QStringList> lines;
    lines.reserve(characteristic.rows.size());
    std::vector<qsizetype> widths;
    for (const QString& h : header) {
        widths.push_back(h.size());
    }
    for (const CharacteristicRow& row : characteristic.rows) {
        lines.push_back(CharacteristicFields(row));
        // Each column grows to its longest cell, counting the header's. The index runs over the
        // header's columns, so a row must have at least as many fields as the header.
        for (std::size_t i = 0; i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], lines.back()[qsizetype(i)].size());
        }
    }
    QString text = CharacteristicTitle(characteristic.settings) + QLatin1Char('\n');
    QStringList headerCells;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        headerCells << header[qsizetype(i)].rightJustified(widths[i]);
    }
    text += headerCells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    for (const QStringList& line : lines) {
        QStringList cells;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // Padding goes on the left, which lines up the last digits of cells with equal
            // decimals.
            cells << line[qsizetype(i)].rightJustified(widths[i]);
        }
        text += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return text;
}

// The title is left out, so the first record is the header and each later one is a row.
QByteArray CharacteristicCsv(const Characteristic& characteristic) {
    CsvWriter csv;
    csv.addRecord(CharacteristicHeader());
    for (const CharacteristicRow& row : characteristic.rows) {
        csv.addRecord(CharacteristicFields(row));
    }
    return csv.data();
}

}  // namespace vetrel::lab
