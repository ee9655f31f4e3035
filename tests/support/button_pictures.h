// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "pictures/artwork.h"

namespace vetrel::testing {

// Copies the seventeen button pictures from the folder `from` into the folder `to`, where a test
// that runs the main window finds them as the program does, in its working directory.
inline ::testing::AssertionResult CopyButtonPictures(const QString& from, const QString& to) {
    for (const pictures::ButtonFile& file : pictures::kButtonFiles) {
        const QString name = QLatin1String(file.name);
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) {
            return ::testing::AssertionFailure() << "cannot copy " << file.name;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vetrel::testing
