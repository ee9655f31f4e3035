// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/lab/lab_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

#include "panel/switch_table.h"
#include "platform/error_report.h"
#include "platform/image.h"
#include "tests/support/button_pictures.h"

namespace vetrel::lab::testing {

void LabTest::SetUp() {
    outputDir_ = QDir::currentPath();
    previousLocale_ = QLocale();
    QLocale::setDefault(QLocale::c());
}

void LabTest::TearDown() {
    QLocale::setDefault(previousLocale_);
}

void LabTest::Save(const QImage& image, const QString& name) const {
    image.save(outputDir_ + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void MainWindowTest::SetUp() {
    LabTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(
        vetrel::testing::CopyButtonPictures(QStringLiteral(VETREL_PICTURES_DIR), dir_.path()));
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    platform::SetErrorReporter(
        [this](const QString&, const QString& message) { reports_ << message; });
    panel::ResetProgramState();
    form_ = new panel::TForm1;
    form_->Timer1->stop();  // the test ticks the refresh cycle itself
}

void MainWindowTest::TearDown() {
    delete form_;
    form_ = nullptr;
    panel::PictureBuffer.reset();
    platform::SetErrorReporter({});
    QDir::setCurrent(previousDir_);
    LabTest::TearDown();
}

void MainWindowTest::SetPanelAndTick(const BenchSettings& settings, int ticks) {
    auto click = [this](panel::SwitchRole role, std::uint8_t choice) {
        const panel::Switch* button = panel::FindSwitch(role, choice);
        ASSERT_NE(button, nullptr);
        std::invoke(button->handler, form_, nullptr);
    };
    if (settings.noise) {
        click(panel::SwitchRole::Device, model::dkOff);  // the plain channel, where the noise acts
        click(panel::SwitchRole::Noise, 0);
    }
    click(panel::SwitchRole::Device, settings.device);
    click(panel::SwitchRole::Signal, settings.signal);
    form_->ui().SpinEdit2->setValue(settings.level);
    form_->ui().SpinEdit1->setValue(settings.frequency);
    form_->ui().SpinEdit3->setValue(settings.threshold);
    form_->ui().TrackBar1->setValue(settings.timeBasePosition);
    form_->ui().TrackBar2->setValue(settings.sensitivityPosition);
    for (int i = 0; i < ticks; ++i) {
        form_->Timer1Timer();
    }
    EXPECT_TRUE(reports_.isEmpty()) << reports_.join(QLatin1Char('\n')).toStdString();
}

QImage MainWindowTest::Screen() const {
    return form_->ui().OscImage->picture().image().convertToFormat(QImage::Format_RGB32);
}

QString LabProgram() {
    const QString named = qEnvironmentVariable("VETREL_LAB_EXE");
    return named.isEmpty() ? QStringLiteral(VETREL_LAB_EXE) : named;
}

ProgramRun RunLabProgram(const QStringList& arguments, const QString& workingDir,
                         const QStringList& environment) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& assignment : environment) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        env.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) {
        process.setWorkingDirectory(workingDir);
    }
    process.start(LabProgram(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return {-1, QString(), QStringLiteral("did not finish: ") + process.errorString()};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString RunPoppler(const QString& workingDir, const QString& tool, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(tool);
    EXPECT_FALSE(program.isEmpty()) << tool.toStdString() << " (poppler-utils) is missing";
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace vetrel::lab::testing
