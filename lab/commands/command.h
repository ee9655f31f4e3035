// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "lab/commands/options.h"
#include "lab/outputs/outputs.h"
#include "model/bench_state.h"

namespace vetrel::lab {

// One command of vetrel-lab: its name, its line in the program's help, its own help text, its
// options and what it does. `run` names its outputs first, computes, then hands over the bytes
// and the text; the caller commits them.
struct Command {
    const char* name;
    const char* summary;
    const char* help;
    OptionTable options;
    void (*run)(const Options& options, Outputs& outputs);
    // Its text goes to the standard output, which must then be open before it computes.
    bool printsText = true;
    // The command takes file names after its options (check FILE...).
    bool takesFiles = false;
    // A command whose outcome is a status of its own (check: 1 when a value is off, 2 when a
    // file is no sheet) runs this instead of `run`; its outputs are committed either way.
    int (*runWithStatus)(const Options& options, Outputs& outputs) = nullptr;
};

// A command's help: `top` (its use and what it does, up to the heading of its options), the list
// of the options of `table` with their entries from `column` on (OptionTableHelp), then
// `bottom`, in UTF-8.
QByteArray CommandHelp(const char* top, const OptionTable& table, int column, const char* bottom);

// The commands in the order of the program's help.
const std::vector<const Command*>& Commands();

const Command& CharacteristicCommand();
const Command& ScopeCommand();
const Command& TimingCommand();
const Command& SnrCommand();
const Command& ReportCommand();
const Command& SheetCommand();
const Command& CheckCommand();

// A line of a title block (--group, --student, --date) as given, with its control characters
// (a tab, a line break, an escape) as spaces and runs of spaces as one; empty when not given.
QString TitleOption(const Options& options, const QString& name);

// The bytes of a student's sheet named on the command line ("-" is the standard input), at
// most kLargestSheet of them; empty with `error` set, in Russian, when it cannot be read.
constexpr qint64 kLargestSheet = 4 * 1024 * 1024;
QByteArray ReadSheetFile(const Argument& path, QString* error);
// The message for a file over kLargestSheet.
QString SheetTooLarge();

// Values that several commands take, parsed with their limits and defaults.
std::int32_t LevelOption(const Options& options, const QString& name, std::int32_t fallback);
std::int32_t ThresholdOption(const Options& options, std::int32_t fallback = 0);
// The generator's signal from --signal and the noise generator from --noise; as the bench
// starts (BenchSettings' defaults) when not given.
model::SignalMode SignalOption(const Options& options);
bool NoiseOption(const Options& options);
// The time base as its switch's position, from --time-base or --time-base-position (not both);
// the bench's start (0.5 ms per division) when neither is given.
int TimeBaseOption(const Options& options, int lowestPosition);

}  // namespace vetrel::lab
