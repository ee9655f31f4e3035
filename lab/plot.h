#pragma once

#include <QByteArray>
#include <QString>

#include "lab/characteristic.h"

namespace vetrel::lab {

enum class PlotFormat { Png, Svg };

// The format named by the file's suffix, .png or .svg in any case; throws UsageError for any
// other name.
PlotFormat PlotFormatOf(const QString& option, const QString& path);

// The amplitude characteristic drawn as output level against input level, both in dB, with a
// grid, the numbered axes and their Russian labels, and the title; 800 x 560 pixels. Levels at
// or below -200 dB, which the level readout shows as "-inf", are left out of the curve.
// Numbers on the axes use QLocale()'s decimal separator.
QByteArray CharacteristicSvg(const Characteristic& characteristic);
// The same picture as a PNG, drawn with QPainter; needs a QGuiApplication for its fonts.
QByteArray CharacteristicPng(const Characteristic& characteristic);

// The axis labels, for the texts and the tests.
QString InputAxisLabel();
QString OutputAxisLabel();

}  // namespace vetrel::lab
