// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-pictures redraws exactly the committed pictures: run into a fresh directory, it writes
// the same eighteen bitmaps and the same icons (seven sizes, the scalable one and the window
// icon's bare pixels), byte for byte.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/pictures/bmp_reading.h"

namespace {

using namespace vetrel::pictures::testing_support;

// Every file of `produced` against the committed file of the same name in the pictures folder's
// `subdir` ("" or "icons"); a differing file is copied next to the test's output.
void ExpectSameFiles(const QDir& produced, const QString& subdir, const QStringList& committed) {
    const QStringList names = produced.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names, committed) << "in " << produced.path().toStdString();
    for (const QString& name : names) {
        QFile file(produced.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString committedName = subdir.isEmpty() ? name : subdir + QLatin1Char('/') + name;
        if (file.readAll() != ReadCommittedFile(committedName)) {
            ADD_FAILURE() << committedName.toStdString() << " differs from the committed file";
            const QString keep = QDir::current().filePath(QStringLiteral("redrawn_") + name);
            QFile::remove(keep);
            QFile::copy(file.fileName(), keep);
        }
    }
}

TEST(Generator, RedrawsTheCommittedPicturesAndIconsByteForByte) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral(VETREL_PICTURES_GENERATOR), {out.path()});
    ASSERT_TRUE(generator.waitForStarted(30000)) << generator.errorString().toStdString();
    ASSERT_TRUE(generator.waitForFinished(120000)) << "vetrel-pictures did not finish";
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0);

    const QDir pictures(PicturesDir());
    const QStringList bitmaps =
        pictures.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    EXPECT_EQ(bitmaps.size(), 18);
    ExpectSameFiles(QDir(out.path()), QString(), bitmaps);

    const QStringList icons =
        QDir(pictures.filePath(QStringLiteral("icons")))
            .entryList({QStringLiteral("*.png"), QStringLiteral("*.svg"), QStringLiteral("*.rgba")},
                       QDir::Files, QDir::Name);
    EXPECT_EQ(icons.size(), 9);
    ExpectSameFiles(QDir(QDir(out.path()).filePath(QStringLiteral("icons"))),
                    QStringLiteral("icons"), icons);
}

}  // namespace
