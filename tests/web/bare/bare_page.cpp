// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt page for the browser edition's benchmark (tests/web/benchmark.mjs): a window of the
// bench's size on the same Qt, with one label changed at every tick of the same 200 ms timer,
// so that its idle cost is Qt's own at the bench's frame rate.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.setFixedSize(769, 351);
    auto* label = new QLabel(&window);
    label->setGeometry(600, 300, 120, 20);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { label->setNum(++ticks); });
    timer.start(200);
    const QRect screen = window.screen()->geometry();
    window.move(screen.center() - window.rect().center());
    window.setVisible(true);  // not show(), which the browser's platform makes full screen
    return QApplication::exec();
}
