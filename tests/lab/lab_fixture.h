// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "lab/measurements/settings.h"
#include "panel/main_form.h"
#include "ui_main_form.h"

namespace vetrel::lab::testing {

// Numbers with a point, as the program writes them by default; the locale is put back after.
class LabTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves an image next to the test's output, for a look after a failure.
    void Save(const QImage& image, const QString& name) const;

private:
    QLocale previousLocale_;
    QString outputDir_;  // the working directory the test started in
};

// The main window on the offscreen platform in a working directory holding the button
// pictures, with the bench as before start-up and the error box replaced by a recorder.
class MainWindowTest : public LabTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the panel as a student would: the noise generator (switched while the plain channel
    // is chosen, since only then the button acts), the device, the signal, the spin edits and
    // the track bars; then `ticks` ticks of the refresh cycle.
    void SetPanelAndTick(const BenchSettings& settings, int ticks);
    QImage Screen() const;

    panel::TForm1* form_ = nullptr;
    QStringList reports_;
    QTemporaryDir dir_;

private:
    QString previousDir_;
};

// The program under test: the one that VETREL_LAB_EXE names in the environment (a copy, for a
// run as another user from a folder that user may enter), else the one built with the tests.
QString LabProgram();

// What a run of the real vetrel-lab gives.
struct ProgramRun {
    int status;
    QString out;
    QString err;
};
ProgramRun RunLabProgram(const QStringList& arguments, const QString& workingDir = QString(),
                         const QStringList& environment = {});

// Runs a poppler tool (poppler-utils: pdftotext, pdftoppm, pdfinfo, ...) in `workingDir` and
// gives its standard output; a missing tool or a failed run fails the test.
QString RunPoppler(const QString& workingDir, const QString& tool, const QStringList& args);

}  // namespace vetrel::lab::testing
