// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/panel/panel_fixture.h"

#include <QDir>
#include <QFile>

#include "platform/bitmap.h"
#include "platform/error_report.h"
#include "platform/image.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "tests/support/button_pictures.h"

namespace vetrel::panel::testing {

// Isolates tests that share process-wide state: the working directory, the default locale, the
// error reporter and the global windows. SetUp saves the directory and locale before a test can
// change them, Start builds the windows only when the test asks for them, and TearDown deletes
// them and puts the saved settings back. Relative picture names given to the helpers resolve to
// the temporary copies.
void PanelTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(
        vetrel::testing::CopyButtonPictures(QStringLiteral(VETREL_PICTURES_DIR), dir_.path()));
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    previousLocale_ = QLocale();
    platform::SetErrorReporter([this](const QString& title, const QString& message) {
        reports_.push_back({title, message});
    });
    ResetProgramState();
}

void PanelTest::TearDown() {
    // The about box was built on form_, so it goes before it. Deleting null is harmless, so a test
    // that never called Start is torn down the same way.
    delete AboutBox;
    AboutBox = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete form_;
    form_ = nullptr;
    PictureBuffer.reset();
    platform::SetErrorReporter({});
    QLocale::setDefault(previousLocale_);
    QDir::setCurrent(previousDir_);
}

void PanelTest::Start() {
    form_ = new TForm1;
    Form2 = new reference::TForm2;
    AboutBox = new reference::TAboutBox(form_);
}

void PanelTest::RemovePicture(const QString& name) {
    ASSERT_TRUE(QFile::remove(name));
}

void PanelTest::CopyPicture(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an existing target goes first; the result is ignored
    // because there may be none.
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
}

bool PanelTest::Shows(const platform::TImage* button, const QString& file) const {
    platform::TBitmap expected;
    expected.LoadFromFile(file);
    return button->hasPicture() && button->picture().image() == expected.image();
}

platform::TColor PanelTest::ScreenPixel(int x, int y) const {
    return form_->ui().OscImage->picture().pixel(x, y);
}

void PanelTest::SaveScreen(const QString& name) const {
    form_->ui().OscImage->picture().image().save(previousDir_ + QLatin1Char('/') + name + ".png");
}

void PanelTest::UseLocale(const QLocale& locale) {
    QLocale::setDefault(locale);
}

}  // namespace vetrel::panel::testing
