// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up, up to the main window shown with all its controls and its two lit
// pictures, then an exit; or, with a number of ticks as its argument, that many ticks first
// (for the peak memory while it ticks). Timed against bare_window.
#include <QApplication>
#include <QTimer>

#include "panel/main_form.h"
#include "reference/about1.h"
#include "reference/metodichka.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    auto* form = new vetrel::panel::TForm1;
    vetrel::panel::Form2 = new vetrel::reference::TForm2;
    vetrel::panel::AboutBox = new vetrel::reference::TAboutBox(form);
    form->ShowCentred();
    int seen = 0;
    if (ticks > 0) {
        QObject::connect(form->Timer1, &QTimer::timeout, [&] {
            if (++seen >= ticks) {
                QCoreApplication::quit();
            }
        });
    } else {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    const int code = QApplication::exec();
    delete vetrel::panel::AboutBox;
    delete vetrel::panel::Form2;
    delete form;
    return code;
}
