// SPDX-License-Identifier: GPL-3.0-or-later
// Many ticks through every setting: nothing fails, nothing grows.
#include <QFile>

#include <cmath>

#include "panel/main_form.h"
#include "platform/image.h"
#include "tests/panel/panel_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define VETREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VETREL_UNDER_ASAN 1
#endif
#endif

namespace vetrel::panel::testing {
namespace {

// Resident memory of this process in kB, from /proc/self/status.
long ResidentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

TEST_F(PanelTest, HundredThousandTicksThroughEverySetting) {
    Start();
    const int levels[] = {-99, -20, 0, 10, 40, 999, -1};
    const int frequencies[] = {20, 8000, 20000, 999999, -99999, 0};
    const int thresholds[] = {-40, -10, 0, 40};
    constexpr int kTicks = 100000;
    [[maybe_unused]] long residentAfterWarmUp = 0;
    for (int i = 0; i < kTicks; ++i) {
        Bench.DeviceKind = static_cast<model::DeviceKind>(i % 6);
        Bench.SignalMode = static_cast<model::SignalMode>((i / 6) % 3);
        Bench.NoiseLevel = (i / 18) % 2 == 0 ? -1000 : -5;
        form_->ui().TrackBar1->setValue(1 + (i / 36) % 5);
        form_->ui().TrackBar2->setValue(1 + (i / 180) % 3);
        form_->ui().SpinEdit2->setValue(levels[(i / 540) % 7]);
        form_->ui().SpinEdit1->setValue(frequencies[(i / 3780) % 6]);
        Bench.Threshold = thresholds[(i / 7) % 4];
        form_->Timer1Timer();
        ASSERT_TRUE(std::isfinite(Bench.OutputLevel)) << i;
        ASSERT_TRUE(std::isfinite(Bench.EnvelopeOffset)) << i;
        ASSERT_FALSE(form_->ui().Label1->text().isEmpty()) << i;
        if (i == 10000) {
            residentAfterWarmUp = ResidentKilobytes();
        }
    }
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(form_->ui().OscImage->picture().width(), 273);
#ifndef VETREL_UNDER_ASAN
    // The address sanitizer keeps freed memory in quarantine; elsewhere the ticks must not grow.
    const long growth = ResidentKilobytes() - residentAfterWarmUp;
    EXPECT_LT(growth, 4096) << "kB grown over 90,000 ticks";
#endif
}

}  // namespace
}  // namespace vetrel::panel::testing
