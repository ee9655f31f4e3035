// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-pictures OUTPUT_DIR: draws the block diagram (diagram.bmp) and the seventeen button
// pictures into OUTPUT_DIR, and the program's icon at every size into OUTPUT_DIR/icons
// (vetrel_16.png ... and the scalable vetrel.svg, and the 64-pixel icon's bare pixels,
// vetrel_64.rgba, that the program's windows show). The output depends only on the font files and
// the PNG library, so a rerun reproduces the committed pictures byte for byte.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "pictures/artwork.h"
#include "pictures/bmp_file.h"
#include "pictures/window_icon.h"

namespace {

bool WriteFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "vetrel-pictures: cannot write %s: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw std::runtime_error("cannot encode a PNG: " + writer.errorString().toStdString());
    }
    return bytes;
}

// The window icon's file (window_icon.h): the rows of RGBA8888 pixels, top first, unpadded.
QByteArray EncodeWindowIconPixels(const QImage& icon) {
    using vetrel::pictures::kWindowIconSize;
    if (icon.size() != QSize(kWindowIconSize, kWindowIconSize)) {
        throw std::runtime_error("the window icon is not drawn at its size");
    }
    const QImage rgba = icon.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    bytes.reserve(vetrel::pictures::kWindowIconPixelsBytes);
    for (int y = 0; y < kWindowIconSize; ++y) {
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), kWindowIconSize * 4);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vetrel-pictures OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(args.at(1));
    if (!dir.exists()) {
        std::fprintf(stderr, "vetrel-pictures: no directory %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QString error;
    if (!vetrel::pictures::LoadLetteringFont(error)) {
        std::fprintf(stderr, "vetrel-pictures: %s\n", qPrintable(error));
        return 1;
    }
    using vetrel::pictures::EncodeBmp24;
    try {
        if (!WriteFile(dir, QStringLiteral("diagram.bmp"),
                       EncodeBmp24(vetrel::pictures::DrawDiagram()))) {
            return 1;
        }
        for (const auto& button : vetrel::pictures::kButtonFiles) {
            const QImage picture =
                vetrel::pictures::DrawButton(QString::fromUtf8(button.label), button.look);
            if (!WriteFile(dir, QString::fromLatin1(button.name), EncodeBmp24(picture))) {
                return 1;
            }
        }
        const QString iconsName = QStringLiteral("icons");
        if (!dir.mkpath(iconsName)) {
            std::fprintf(stderr, "vetrel-pictures: cannot make %s\n",
                         qPrintable(dir.filePath(iconsName)));
            return 1;
        }
        const QDir iconsDir(dir.filePath(iconsName));
        for (int size : vetrel::pictures::kIconSizes) {
            if (!WriteFile(iconsDir, vetrel::pictures::IconFileName(size),
                           EncodePng(vetrel::pictures::DrawIcon(size)))) {
                return 1;
            }
        }
        if (!WriteFile(iconsDir, QString::fromLatin1(vetrel::pictures::kWindowIconPixelsFileName),
                       EncodeWindowIconPixels(
                           vetrel::pictures::DrawIcon(vetrel::pictures::kWindowIconSize)))) {
            return 1;
        }
        if (!WriteFile(iconsDir, QString::fromLatin1(vetrel::pictures::kIconSvgFileName),
                       vetrel::pictures::DrawIconSvg())) {
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vetrel-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
