// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up and memory: a bare Qt program showing a 769 x 330 window with a
// two-entry menu bar, then exiting (or after as many 200 ms ticks as its argument asks).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("Методические указания"));
    window.menuBar()->addAction(QStringLiteral("О программе"));
    auto* client = new QWidget(&window);
    client->setFixedSize(769, 330);
    window.setCentralWidget(client);
    window.show();
    QTimer timer;
    int seen = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++seen >= ticks) {
            QCoreApplication::quit();
        }
    });
    if (ticks > 0) {
        timer.start(200);
    } else {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return QApplication::exec();
}
