#pragma once

#include <QStringList>
#include <QTextStream>

namespace vetrel::lab {

// Exit statuses of vetrel-lab.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;  // a mistake on the command line: a bad option or value
// An output path that cannot be written is a bad value too (the status scripts check for).
constexpr int kExitOutputFailed = kExitUsage;

// Runs vetrel-lab with `arguments` (without the program's name): the command's text goes to
// `out`, messages to `err`. Sets QLocale's default to the C locale, or to Russian with
// --decimal-comma, so that every number written has the chosen decimal separator whatever the
// user's regional settings. A PNG plot needs a QGuiApplication.
int RunLab(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace vetrel::lab
