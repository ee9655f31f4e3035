// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab snr: the compander system's gain in signal-to-noise ratio.
#include "lab/commands/command.h"
#include "lab/measurements/snr.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary = "выигрыш в отношении сигнал/шум при компандерной системе";

const char* const kHelpTop =
    R"(Использование: vetrel-lab snr [--level ДБ]

Выигрыш в отношении сигнал/шум при компандерной системе, как в п. 3.4 методических указаний:
напряжения шума с компандером и без него (генератор выключен, генератор шума включён),
напряжения полезного сигнала на выходе генератора и на выходе компандерной системы (генератор
шума выключен), оба отношения сигнал/шум и выигрыш в дБ.

Параметры:
)";

const char* const kHelpBottom = R"(
Пример:
  vetrel-lab snr
)";

// Its options, in the order of its help, whose entries start in column 15.
const OptionTable& Table() {
    static const OptionTable kTable = {
        {"--level", "ДБ",
         "уровень генератора для полезного сигнала, от -99 до 40 (по умолчанию 0)"},
    };
    return kTable;
}

constexpr int kHelpColumn = 15;

// The whole command is one chain: the level, 0 dB when not given, goes to the measurement, its
// result to the report, and the text to the standard output. No file is declared, so there is
// nothing to set afterwards.
void Run(const Options& options, Outputs& outputs) {
    outputs.print(SnrReport(MeasureSnr(LevelOption(options, QStringLiteral("--level"), 0))));
}

}  // namespace

const Command& SnrCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"snr", kSummary, kHelp.constData(), Table(), &Run};
    return kCommand;
}

}  // namespace vetrel::lab
