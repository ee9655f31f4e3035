// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::lab {

// The main help's paragraph on the files a command writes, in the terms of the system the
// program runs on (its file names, devices and how a file is replaced): one file per system,
// chosen by the build, as lab/outputs writes them.
extern const char* const kFileNamesHelp;

}  // namespace vetrel::lab
