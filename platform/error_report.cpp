// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <deque>

#include "platform/modal.h"
#include "platform/system.h"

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

void Finished();

// The report on screen: a critical message box with its text and OK (or the reporter that tests
// install). The box runs a modal loop in which timers and other events go on, or, in the
// browser, stays open while they do; either way the next waiting report follows when it closes.
void Show(const Report& report) {
    ReportState& state = State();
    state.current = report;
    if (state.reporter) {
        try {
            state.reporter(report.title, report.message);
        } catch (...) {
            state.showing = false;
            state.current = Report{};
            throw;
        }
        Finished();
        return;
    }
    EchoToConsole(report.title, report.message);
    auto* box =
        new QMessageBox(QMessageBox::Critical, report.title, report.message, QMessageBox::Ok);
    // Closing an error box must never end the program, even when it is the only visible
    // window (an error while the main window is still being built).
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    RunModalBox(box, [](int) { Finished(); });
}

void Finished() {
    ReportState& state = State();
    if (!state.pending.empty()) {
        const Report next = std::move(state.pending.front());
        state.pending.pop_front();
        Show(next);
        return;
    }
    state.showing = false;
    state.current = Report{};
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
    return ApplicationTitle(ProgramPathForTitle());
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

    state.showing = true;
    Show(report);
}

}  // namespace vetrel::platform
