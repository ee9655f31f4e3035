// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <gtest/gtest.h>

namespace vetrel::reference {

// A window of `type` whose frame offers the close box and neither minimising nor maximising.
inline void ExpectOnlyACloseBox(const QWidget& window, Qt::WindowType type) {
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, type);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

}  // namespace vetrel::reference
