// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up and memory: a bare Qt program showing a window of the bench's size,
// a 769 x 330 client area under a menu bar with the bench's two entries, ended at its first
// drawn frame like vetrel_startup (first_frame.h), or that many milliseconds after it as its
// argument asks. With "--widget" after that it shows only a bare 769 x 330 QWidget, no menu bar.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

#include "bench/first_frame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vetrel::bench::EndAtFirstFrame(vetrel::bench::RunMsAsked(argc, argv));
    if (argc > 2 && std::strcmp(argv[2], "--widget") == 0) {
        QWidget bare;
        bare.setFixedSize(769, 330);
        bare.show();
        return QApplication::exec();
    }
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("Методические указания"));
    window.menuBar()->addAction(QStringLiteral("О программе"));
    auto* client = new QWidget(&window);
    client->setFixedSize(769, 330);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
