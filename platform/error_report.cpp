// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error_report.h"

#include "platform/window_frame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <deque>

#ifdef __EMSCRIPTEN__
#include <cstdio>
#endif

namespace vetrel::platform {

namespace {

struct Report {
    QString title;
    QString message;
    bool operator==(const Report&) const = default;
};

// Everything here lives on the window thread: reports come from event handlers.
struct ReportState {
    ErrorReporter reporter;      // empty: the message box
    bool showing = false;        // a report is on screen (its box runs a modal loop)
    Report current;              // the report on screen while `showing`
    std::deque<Report> pending;  // raised while a report was on screen, shown after it
};

ReportState& State() {
    static ReportState state;
    return state;
}

void ShowMessageBox(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    // Closing an error box must never end the program, even when it is the only visible
    // window (an error while the main window is still being built).
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

#ifdef __EMSCRIPTEN__
// The browser runs no nested event loop (exec() returns at once, or, with asyncify, spins), so
// the box is shown application-modal without one: the failing handler has already ended at its
// step when the box appears, and timers go on behind it as they do behind a modal loop. Reports
// raised while it is open wait, and each is shown when the one before it closes.
void OpenMessageBox(const Report& report) {
    State().current = report;
    // The browser's console is the program's terminal: the report is written there as well.
    std::fprintf(stderr, "%s: %s\n", report.title.toUtf8().constData(),
                 report.message.toUtf8().constData());
    auto* box =
        new QMessageBox(QMessageBox::Critical, report.title, report.message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    KeepModalBoxesActive();
    QObject::connect(box, &QMessageBox::finished, [] {
        ReportState& state = State();
        if (!state.pending.empty()) {
            const Report next = std::move(state.pending.front());
            state.pending.pop_front();
            OpenMessageBox(next);
            return;
        }
        state.showing = false;
        state.current = Report{};
    });
    box->show();
}
#endif

void Show(const Report& report) {
    ReportState& state = State();
    state.current = report;
    if (state.reporter) {
        state.reporter(report.title, report.message);
    } else {
        ShowMessageBox(report.title, report.message);
    }
}

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        name.truncate(point);
    }
    // The first letter stays as it is; a letter outside the basic plane is two UTF-16 units.
    const qsizetype first = name.size() > 1 && name.front().isHighSurrogate() ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString ApplicationTitle() {
    if (QCoreApplication::instance() == nullptr) {
        return QString();
    }
#ifdef _WIN32
    // The executable's file name as the system holds it (GetModuleFileNameW), whatever name or
    // case the program was started by ("vetrel" typed at a prompt starts vetrel.exe).
    return ApplicationTitle(QCoreApplication::applicationFilePath());
#else
    const QStringList arguments = QCoreApplication::arguments();
    return ApplicationTitle(arguments.isEmpty() ? QCoreApplication::applicationFilePath()
                                                : arguments.first());
#endif
}

QString ReportedMessage(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + QLatin1Char('.');
    }
    return message;
}

void SetErrorReporter(ErrorReporter reporter) {
    State().reporter = std::move(reporter);
}

void ReportError(const QString& message) {
    ReportState& state = State();
    Report report{ApplicationTitle(), ReportedMessage(message)};

    // A box runs a modal loop in which timers and other events go on; a handler failing there
    // must not open a box over the box. Its report waits and is shown when the open one closes;
    // one that repeats the report on screen or one already waiting tells nothing new.
    if (state.showing) {
        if (report != state.current &&
            std::find(state.pending.begin(), state.pending.end(), report) == state.pending.end()) {
            state.pending.push_back(std::move(report));
        }
        return;
    }

#ifdef __EMSCRIPTEN__
    if (!state.reporter) {
        state.showing = true;
        OpenMessageBox(report);
        return;
    }
#endif

    struct Showing {
        ReportState& state;
        explicit Showing(ReportState& s) : state(s) { state.showing = true; }
        ~Showing() {
            state.showing = false;
            state.current = Report{};
        }
    } showing(state);

    Show(report);
    while (!state.pending.empty()) {
        const Report next = std::move(state.pending.front());
        state.pending.pop_front();
        Show(next);
    }
}

}  // namespace vetrel::platform
