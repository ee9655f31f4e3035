// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/diagram.h"

#include <mutex>

// The resource lives in a static library: registering it by hand also makes the linker keep it.
// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterDiagramResource() {
    Q_INIT_RESOURCE(pictures);
}

namespace vetrel::pictures {

QImage LoadDiagram() {
    static std::once_flag registered;
    std::call_once(registered, RegisterDiagramResource);
    return QImage(QStringLiteral(":/pictures/diagram.bmp"), "BMP");
}

}  // namespace vetrel::pictures
