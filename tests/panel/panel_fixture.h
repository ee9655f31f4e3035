// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "panel/main_form.h"
#include "platform/color.h"
#include "ui_main_form.h"

namespace vetrel::panel::testing {

struct Report {
    QString title;
    QString message;
};

// Runs each test in a fresh temporary working directory holding copies of the button pictures,
// with the bench as before start-up and the error box replaced by a recorder.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The start-up sequence up to the event loop: main window (FormCreate last), instructions
    // window, about box.
    void Start();

    void RemovePicture(const QString& name);
    void CopyPicture(const QString& from, const QString& to);

    // True when the button shows exactly the picture of `file` (loaded from the working
    // directory).
    bool Shows(const platform::TImage* button, const QString& file) const;

    platform::TColor ScreenPixel(int x, int y) const;
    bool ScreenLit(int x, int y) const { return ScreenPixel(x, y) == platform::clWhite; }

    // Saves the oscilloscope screen next to the test's output, for a look after a failure.
    void SaveScreen(const QString& name) const;

    void UseLocale(const QLocale& locale);

    TForm1* form_ = nullptr;
    std::vector<Report> reports_;

private:
    QTemporaryDir dir_;
    QString previousDir_;
    QLocale previousLocale_;
};

}  // namespace vetrel::panel::testing
