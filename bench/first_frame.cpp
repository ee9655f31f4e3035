// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace vetrel::bench {

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class FirstFrame : public QObject {
public:
    explicit FirstFrame(int runMs) : runMs_(runMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || event->type() != QEvent::Expose || !watched->isWindowType()) {
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        if (!window->isTopLevel() || !window->isExposed()) {
            return false;
        }
        done_ = true;
        // The window's own handling first: it paints and flushes its picture to the screen.
        static_cast<QObject*>(window)->event(event);
        QGuiApplication::sync();
        std::printf("first-frame %lld\n", MonotonicNs());
        std::fflush(stdout);
        QTimer::singleShot(runMs_, QCoreApplication::instance(), &QCoreApplication::quit);
        return true;
    }

private:
    int runMs_;
    bool done_ = false;
};

}  // namespace

void EndAtFirstFrame(int runMs) {
    QCoreApplication* app = QCoreApplication::instance();
    auto* filter = new FirstFrame(runMs);
    filter->setParent(app);
    app->installEventFilter(filter);
}

int RunMsAsked(int argc, char** argv) {
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
}

}  // namespace vetrel::bench
