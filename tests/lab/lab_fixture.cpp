#include "tests/lab/lab_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/error_report.h"
#include "platform/image.h"

namespace vetrel::lab::testing {

namespace {

const char* const kPictureFiles[] = {
    "sinus_light.bmp",  "sinus_dark.bmp",  "radioimp_light.bmp", "radioimp_dark.bmp",
    "otkl_light.bmp",   "otkl_dark.bmp",   "ou_light.bmp",       "ou_dark.bmp",
    "szhim_light.bmp",  "szhim_dark.bmp",  "rassh_light.bmp",    "rassh_dark.bmp",
    "pikosr_light.bmp", "pikosr_dark.bmp", "genshum_light.bmp",  "genshum_dark.bmp",
    "genshum_gray.bmp",
};

}  // namespace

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
    for (const char* name : kPictureFiles) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VETREL_PICTURES_DIR "/") + QLatin1String(name),
                                dir_.filePath(QLatin1String(name))))
            << name;
    }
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
    if (settings.noise) {
        form_->RadioButton8Click(nullptr);  // the plain channel, where the noise button acts
        form_->CheckBox2Click(nullptr);
    }
    switch (settings.device) {
        case model::dkLimiter:
            form_->RadioButton1Click(nullptr);
            break;
        case model::dkCompressor:
            form_->RadioButton2Click(nullptr);
            break;
        case model::dkExpander:
            form_->RadioButton3Click(nullptr);
            break;
        case model::dkPeakClipper:
            form_->RadioButton4Click(nullptr);
            break;
        case model::dkCompander:
            form_->RadioButton5Click(nullptr);
            break;
        case model::dkOff:
            form_->RadioButton8Click(nullptr);
            break;
    }
    switch (settings.signal) {
        case model::smSine:
            form_->RadioButton6Click(nullptr);
            break;
        case model::smRadioPulse:
            form_->RadioButton7Click(nullptr);
            break;
        case model::smOff:
            form_->RadioButton9Click(nullptr);
            break;
    }
    form_->SpinEdit2->setValue(settings.level);
    form_->SpinEdit1->setValue(settings.frequency);
    form_->SpinEdit3->setValue(settings.threshold);
    form_->TrackBar1->setValue(settings.timeBasePosition);
    form_->TrackBar2->setValue(settings.sensitivityPosition);
    for (int i = 0; i < ticks; ++i) {
        form_->Timer1Timer();
    }
    EXPECT_TRUE(reports_.isEmpty()) << reports_.join(QLatin1Char('\n')).toStdString();
}

QImage MainWindowTest::Screen() const {
    return form_->OscImage->picture().image().convertToFormat(QImage::Format_RGB32);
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
    process.start(QStringLiteral(VETREL_LAB_EXE), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return {-1, QString(), QStringLiteral("did not finish: ") + process.errorString()};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace vetrel::lab::testing
