// vetrel-pictures redraws exactly the committed pictures: run into a fresh directory, it writes
// the same eighteen files, byte for byte.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/pictures/bmp_reading.h"

namespace {

using namespace vetrel::pictures::testing_support;

TEST(Generator, RedrawsTheCommittedPicturesByteForByte) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral(VETREL_PICTURES_GENERATOR), {out.path()});
    ASSERT_TRUE(generator.waitForStarted(30000)) << generator.errorString().toStdString();
    ASSERT_TRUE(generator.waitForFinished(120000)) << "vetrel-pictures did not finish";
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0);

    const QStringList committed =
        QDir(PicturesDir()).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    const QStringList produced = QDir(out.path()).entryList(QStringList{}, QDir::Files, QDir::Name);
    EXPECT_EQ(committed.size(), 18);
    ASSERT_EQ(produced, committed);
    for (const QString& name : produced) {
        QFile file(QDir(out.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray redrawn = file.readAll();
        if (redrawn != ReadCommittedFile(name)) {
            ADD_FAILURE() << name.toStdString() << " differs from the committed file";
            QFile::remove(QDir::current().filePath(QStringLiteral("redrawn_") + name));
            QFile::copy(file.fileName(),
                        QDir::current().filePath(QStringLiteral("redrawn_") + name));
        }
    }
}

}  // namespace
