// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/settings.h"

#include <QStringList>

#include <array>
#include <iterator>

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
