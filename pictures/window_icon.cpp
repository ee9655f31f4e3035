// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/window_icon.h"

#include <QResource>

#include <mutex>

// The resource lives in a static library: registering it by hand also makes the linker keep it.
// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterIconResource() {
    Q_INIT_RESOURCE(icons);
}

namespace vetrel::pictures {

QImage WindowIcon() {
    static std::once_flag registered;
    std::call_once(registered, RegisterIconResource);
    const QResource resource(QStringLiteral(":/icons/") + QLatin1String(kWindowIconPixelsFileName));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != kWindowIconPixelsBytes) {
        return QImage();
    }
    // Registered resources stay mapped for the program's life, so the image may borrow them.
    return QImage(resource.data(), kWindowIconSize, kWindowIconSize, kWindowIconSize * 4,
                  QImage::Format_RGBA8888);
}

}  // namespace vetrel::pictures
