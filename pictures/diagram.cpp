// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/diagram.h"

#include <QResource>

#include <mutex>

// The resource lives in a static library: registering it by hand also makes the linker keep it.
// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterDiagramResource() {
    Q_INIT_RESOURCE(pictures);
}

namespace vetrel::pictures {

QByteArray DiagramFile() {
    static std::once_flag registered;
    std::call_once(registered, RegisterDiagramResource);
    const QResource resource(QStringLiteral(":/pictures/diagram.bmp"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
        return QByteArray();
    }
    // Registered resources stay mapped for the program's life, so the bytes may be borrowed.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   qsizetype(resource.size()));
}

}  // namespace vetrel::pictures
