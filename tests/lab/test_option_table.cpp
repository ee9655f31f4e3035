// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' option tables: what parses a command line is what its help lists.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "lab/commands/command.h"
#include "lab/commands/options.h"
#include "lab/common/error.h"
#include "model/panel.h"

namespace vetrel::lab {
namespace {

TEST(OptionTableHelp, ListsEachEntryFromItsColumnWithItsFurtherLinesUnderIt) {
    const OptionTable table = {
        {"--level", "ДБ", "уровень, от -99 до 40"},
        {"--annotate", nullptr, "рисунок\nв два раза крупнее"},
        {"--from", "ДБ", "первый и последний", "--from ДБ, --to ДБ"},
        {"--to", "ДБ"},
        {"--time-base-position", "N", "положение"},
    };
    // The label fills the column but for one blank; a longer one keeps a single blank.
    EXPECT_EQ(OptionTableHelp(table, 22).toStdString(),
              "  --level ДБ          уровень, от -99 до 40\n"
              "  --annotate          рисунок\n"
              "                      в два раза крупнее\n"
              "  --from ДБ, --to ДБ  первый и последний\n"
              "  --time-base-position N положение\n");
}

// The entries of a command's help: each line of its options' list that starts with "  --",
// read for the options its label names ("--name WORD", several joined by ", ") and the words of
// their values.
QMap<QString, QString> ListedOptions(const QString& help) {
    QMap<QString, QString> listed;
    const QRegularExpression option(QStringLiteral("(--[a-z-]+)(?: ([^\\s,]+))?"));
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("  --"))) {
            continue;
        }
        qsizetype at = 2;
        for (;;) {
            const auto m = option.match(line, at, QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) {
                break;
            }
            listed.insert(m.captured(1), m.captured(2));
            at = m.capturedEnd();
            if (line.mid(at, 4) != QLatin1String(", --")) {
                break;
            }
            at += 2;
        }
    }
    return listed;
}

TEST(OptionTables, EachCommandsHelpListsTheOptionsItParsesAndNoOthers) {
    for (const Command* command : Commands()) {
        SCOPED_TRACE(command->name);
        const QString help = QString::fromUtf8(command->help);
        const QMap<QString, QString> listed = ListedOptions(help);
        QSet<QString> parsed;
        for (const OptionRow& row : command->options) {
            const QString name = QString::fromUtf8(row.name);
            parsed.insert(name);
            const QString shown =
                name + (row.value != nullptr ? QLatin1Char(' ') + QString::fromUtf8(row.value)
                                             : QString());
            if (row.help != nullptr && row.label == nullptr) {
                // An entry of its own: the option and its value's word, none for a switch.
                ASSERT_TRUE(listed.contains(name)) << name.toStdString() << " is not in the help";
                EXPECT_EQ(listed.value(name).toStdString(),
                          row.value != nullptr ? std::string(row.value) : std::string());
            } else {
                // Named with its value's word in a label or in the entry of the row before it.
                EXPECT_TRUE(help.contains(shown)) << shown.toStdString() << " is not in the help";
            }

            // The parser takes it as the help shows it: with a value, or alone.
            Options options(QString::fromUtf8(command->name), command->options);
            QList<Argument> words = {{row.name, name}};
            if (row.takesValue()) {
                words.push_back({"1", QStringLiteral("1")});
            }
            EXPECT_NO_THROW(options.parse(words)) << name.toStdString();
            EXPECT_TRUE(options.has(name)) << name.toStdString();
        }
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            EXPECT_TRUE(parsed.contains(it.key()))
                << it.key().toStdString() << " is in the help but no option of the command";
        }
    }
}

// The panel's ranges as the helps give them are the model's.
TEST(OptionTables, TheHelpsGiveThePanelsRangesAsTheModelHasThem) {
    const auto range = [](const model::ControlRange& r) {
        return QStringLiteral("от %1 до %2").arg(r.lowest).arg(r.highest);
    };
    const QMap<QString, QString> ranges = {
        {QStringLiteral("--level"), range(model::kLevelControl)},
        {QStringLiteral("--from"), range(model::kLevelControl)},
        {QStringLiteral("--frequency"), range(model::kFrequencyControl)},
        {QStringLiteral("--threshold"), range(model::kThresholdControl)},
    };
    int checked = 0;
    for (const Command* command : Commands()) {
        for (const OptionRow& row : command->options) {
            const QString name = QString::fromUtf8(row.name);
            if (!ranges.contains(name)) {
                continue;
            }
            ++checked;
            EXPECT_TRUE(QString::fromUtf8(row.help).contains(ranges.value(name)))
                << command->name << " " << row.name << ": " << row.help;
        }
    }
    EXPECT_GE(checked, 8) << "the commands' level, frequency and threshold options";
}

TEST(OptionTables, AnOptionOutsideTheTableIsRefused) {
    const Command* snr = Commands().at(3);
    ASSERT_STREQ(snr->name, "snr");
    Options options(QStringLiteral("snr"), snr->options);
    EXPECT_THROW(
        options.parse({{"--device", QStringLiteral("--device")}, {"off", QStringLiteral("off")}}),
        UsageError);
}

}  // namespace
}  // namespace vetrel::lab
