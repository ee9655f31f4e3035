// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include "lab/outputs/outputs.h"

namespace vetrel::lab {

// Exit statuses of vetrel-lab, as common tools have them.
constexpr int kExitOk = 0;
constexpr int kExitOutputFailed = 1;  // an output (a file, a device, the standard output) failed
constexpr int kExitUsage = 2;         // a mistake on the command line: a bad option or value

// Runs vetrel-lab with `arguments` (without the program's name, as the system passed them):
// the command's text goes to `standardOutput`, messages to `err`. Sets QLocale's default to the
// C locale, or to Russian with --decimal-comma, so that every number written has the chosen
// decimal separator whatever the user's regional settings. A PNG plot needs a QGuiApplication.
int RunLab(const QList<QByteArray>& arguments, StandardOutput standardOutput, QTextStream& err);

}  // namespace vetrel::lab
