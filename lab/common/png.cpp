// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/png.h"

#include <QBuffer>

#include "lab/common/error.h"

namespace vetrel::lab {

// The size comes separately because a null image reports 0 x 0; a caller that knows the size it
// asked for can have it named in the message.
void CheckAllocated(const QImage& image, int width, int height) {
    if (image.isNull()) {
        throw OutputError(QStringLiteral("не удалось нарисовать рисунок ") +
                          QString::number(width) + QStringLiteral(" x ") + QString::number(height) +
                          QStringLiteral(" точек: недостаточно памяти; файлы не записаны"));
    }
}

QByteArray EncodePng(const QImage& image, int quality) {
    CheckAllocated(image, image.width(), image.height());
    QByteArray png;
    QBuffer buffer(&png);
    // The tests run in order: the buffer is opened, the encoder writes through it into png, and an
    // empty result counts as a failure even if save() reported success. The bytes are returned
    // only when all three hold, so a caller never receives a partial picture.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", quality) ||
        png.isEmpty()) {
        throw OutputError(QStringLiteral("не удалось закодировать рисунок PNG ") +
                          QString::number(image.width()) + QStringLiteral(" x ") +
                          QString::number(image.height()) +
                          QStringLiteral(" точек; файлы не записаны"));
    }
    return png;
}

}  // namespace vetrel::lab
