// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up, step for step as its main() takes it, ended at the first frame
// drawn on the main window (first_frame.h); with a number of milliseconds as its argument it
// runs on for that long first, ticking, for the peak memory. Timed against bare_window by
// bench_startup.
#include <QApplication>

#include "bench/first_frame.h"
#include "panel/program.h"
#include "platform/window_system.h"

int main(int argc, char** argv) {
    vetrel::platform::WindowSystemStart windowSystem;
    QApplication app(argc, argv);
    windowSystem.Done();
    vetrel::bench::EndAtFirstFrame(vetrel::bench::RunMsAsked(argc, argv));
    return vetrel::panel::RunProgram();
}
