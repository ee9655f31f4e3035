// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace vetrel::platform {

// The application title the platform shows when a program sets none: the executable's file
// name without its directory, cut at its first '.', every letter after the first in lower case
// and the first as it is ("/usr/bin/vetrel" gives "vetrel", "my.prog" "my", "VETREL.EXE"
// "Vetrel").
QString ApplicationTitle(const QString& executablePath);
QString ApplicationTitle();  // of the running program (QCoreApplication::arguments()[0])

// The message as the standard error box shows it: a full stop is appended when the last
// character's code is above that of '.' (0x2E): "Cannot open file a.bmp" -> "Cannot open file
// a.bmp.", while a message ending in '.', '!', ',', '-' or a blank is kept. An empty message
// stays empty (it has no last character).
QString ReportedMessage(const QString& message);

// Shows one report: by default a modal message box (QMessageBox::Critical, parentless,
// application-modal) with the application title as its title, the stop icon, an OK button and
// the message; closing it never quits the application. Tests install a recorder instead.
using ErrorReporter = std::function<void(const QString& title, const QString& message)>;
void SetErrorReporter(ErrorReporter reporter);  // an empty reporter restores the message box

// Applies ReportedMessage() and the title, then shows the report and returns when it has been
// dismissed. The box runs a modal loop in which timers and other handlers go on; a report
// raised there (ReportError called while a report is on screen) does not open a box over the
// box: it returns at once, and its report is shown after the open one closes, in the order of
// arrival. A report equal to the one on screen or to one already waiting is dropped. In the
// browser, which has no nested event loop, the box is shown application-modal and this returns
// at once; the reports raised while it is open are shown after it in the same way.
void ReportError(const QString& message);

// The guard through which every event handler runs: an exception ends the handler, is
// reported, and the program goes on with the next event. Returns false when it caught one.
template <class Handler>
bool Guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace vetrel::platform
