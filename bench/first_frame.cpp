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

#ifdef _WIN32
#include <windows.h>
#endif

namespace vetrel::bench {

namespace {

// The moment of the frame on a clock that the program starting this one reads too: on Linux
// the monotonic clock; a Windows program under Wine has none in common with Linux programs but
// the wall clock (the system time, which Wine takes from Linux's), in nanoseconds since 1970.
void ReportFrame() {
#ifdef _WIN32
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr unsigned long long kFrom1601To1970 = 116444736000000000ULL;  // 100 ns ticks
    std::printf("first-frame-realtime %lld\n",
                static_cast<long long>((ticks - kFrom1601To1970) * 100ULL));
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-frame %lld\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
#endif
    std::fflush(stdout);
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
        ReportFrame();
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
