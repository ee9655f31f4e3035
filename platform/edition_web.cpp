// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer in the browser, Qt for WebAssembly (modal.h, system.h).
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScrollBar>
#include <QWidget>

#include <cstdio>

#include "platform/modal.h"
#include "platform/system.h"

namespace vetrel::platform {

namespace {

// Qt in the browser activates a window that a modal box blocks when it is clicked, so the keys
// (Enter for the box's default button) would go nowhere: a window that becomes active while an
// application-modal box is open hands its activation back to the box.
class ModalBoxKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            QWidget* modal = QApplication::activeModalWidget();
            auto* window = static_cast<QWidget*>(watched);
            if (modal != nullptr && window->isWindow() && window != modal &&
                !modal->isAncestorOf(window)) {
                // After the activation now under way has been handled.
                QMetaObject::invokeMethod(
                    modal,
                    [modal] {
                        if (modal->isVisible()) {
                            modal->activateWindow();
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

void KeepModalBoxesActive() {
    static bool installed = false;
    if (!installed && QCoreApplication::instance() != nullptr) {
        installed = true;
        QCoreApplication::instance()->installEventFilter(
            new ModalBoxKeeper(QCoreApplication::instance()));
    }
}

}  // namespace

int RunModalBox(QDialog* box, std::function<void(int result)> closed) {
    KeepModalBoxesActive();
    box->setWindowModality(Qt::ApplicationModal);
    box->setResult(0);
    if (closed) {
        QObject::connect(box, &QDialog::finished, box, std::move(closed), Qt::SingleShotConnection);
    }
    box->show();
    box->raise();
    box->activateWindow();
    return 0;
}

void KeepOnlyWorkingScrollBarMenus(QAbstractScrollArea* area) {
    // A scroll bar's own menu runs a nested event loop (QMenu::exec): the page would hang. The
    // text's menu opens without one and stays.
    area->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    area->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

void InstallCarriedFonts() {
    // Qt in the browser knows only the DejaVu and Vera fonts it carries; the layouts are
    // designed for Liberation Sans, so the program carries it too (regular and bold, embedded
    // by the web build under :/fonts).
    for (const char* file :
         {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    // Hinted as Debian's fontconfig hints them on the desktop (hintslight: vertical only), so
    // the glyphs are drawn as there; FreeType alone would hint fully.
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QGuiApplication::setFont(font);
}

void EchoToConsole(const QString& title, const QString& message) {
    // The browser's console is the program's terminal.
    std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), message.toUtf8().constData());
}

}  // namespace vetrel::platform
