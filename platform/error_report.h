#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace vetrel::platform {

// The application title the platform shows when a program sets none: the executable's file
// name without its directory, cut at its first '.', its first letter in upper case and every
// letter after it in lower case ("VETREL.EXE" and "/usr/bin/vetrel" both give "Vetrel").
QString ApplicationTitle(const QString& executablePath);
QString ApplicationTitle();  // of the running program (QCoreApplication::arguments()[0])

// The message as the standard error box shows it: a full stop is appended when the last
// character sorts above '.' ("Cannot open file a.bmp" -> "Cannot open file a.bmp.").
QString ReportedMessage(const QString& message);

// Shows one report: by default a modal message box with the application title as its title,
// the stop icon, an OK button and the message. Tests install a recorder instead.
using ErrorReporter = std::function<void(const QString& title, const QString& message)>;
void SetErrorReporter(ErrorReporter reporter);  // an empty reporter restores the message box
void ReportError(const QString& message);        // applies ReportedMessage() and the title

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
