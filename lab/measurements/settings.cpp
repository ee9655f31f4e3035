// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/settings.h"

#include <QStringList>

#include <array>
#include <iterator>

#include "model/panel_readings.h"

namespace vetrel::lab {

namespace {

struct DeviceName {
    model::DeviceKind device;
    const char* option;
    const char* title;
};

// In the order of the block diagram's device column.
const DeviceName kDevices[] = {
    {model::dkLimiter, "limiter", "ограничитель уровня"},
    {model::dkCompressor, "compressor", "сжиматель (компрессор)"},
    {model::dkExpander, "expander", "расширитель (экспандер)"},
    {model::dkPeakClipper, "clipper", "пикосрезатель"},
    {model::dkCompander, "compander", "компандер"},
    {model::dkOff, "off", "без регулятора"},
};

}  // namespace

model::BenchState StartBench(const BenchSettings& settings) {
    model::BenchState bench{};
    model::StartUpBench(bench, settings.threshold);
    // What the clicks on the diagram's switches leave; the noise generator's level survives a
    // change of device, so it may be on whatever the device.
    bench.DeviceKind = settings.device;
    bench.SignalMode = settings.signal;
    bench.NoiseLevel = settings.noise ? model::kNoiseOn : model::kSilence;
    return bench;
}

void ReadPanel(model::BenchState& bench, const BenchSettings& settings) {
    model::ApplyPanelReadings(bench, settings.level, settings.frequency, settings.timeBasePosition,
                              settings.sensitivityPosition);
}

double VoltsPerDivAt(int sensitivityPosition) {
    model::BenchState scratch{};
    model::StartUpBench(scratch, 0);
    model::ApplyPanelReadings(scratch, 0, 0, 1, sensitivityPosition);
    return scratch.VoltsPerDiv;
}

QString DeviceOptionName(model::DeviceKind device) {
    for (const DeviceName& d : kDevices) {
        if (d.device == device) {
            return QString::fromUtf8(d.option);
        }
    }
    return QString();
}

QString DeviceTitle(model::DeviceKind device) {
    for (const DeviceName& d : kDevices) {
        if (d.device == device) {
            return QString::fromUtf8(d.title);
        }
    }
    return QString();
}

std::span<const model::DeviceKind> Devices() {
    static const auto kOrder = [] {
        std::array<model::DeviceKind, std::size(kDevices)> order{};
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = kDevices[i].device;
        }
        return order;
    }();
    return kOrder;
}

QString SignalTitle(model::SignalMode signal) {
    switch (signal) {
        case model::smSine:
            return QStringLiteral("синус");
        case model::smRadioPulse:
            return QStringLiteral("радиоимпульс");
        case model::smOff:
            return QStringLiteral("генератор выключен");
    }
    return QString();
}

}  // namespace vetrel::lab
