// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/commands/cli.h"

#include <QLocale>

#include <new>

#include "lab/commands/command.h"
#include "lab/commands/file_names_help.h"
#include "model/panel.h"

#ifndef VETREL_VERSION
#error "VETREL_VERSION, the program's version, comes from the build (lab/CMakeLists.txt)"
#endif

namespace vetrel::lab {

namespace {

const char* const kProgram = "vetrel-lab";

const char* const kMainHelpTop =
    R"(vetrel-lab — спутник лабораторного стенда Vetrel для подготовки и оформления работы:
амплитудные характеристики, осциллограммы и измерения из командной строки.
Стенд моделируется тем же кодом, что и в программе Vetrel.

Использование:
  vetrel-lab КОМАНДА [ПАРАМЕТРЫ]
  vetrel-lab КОМАНДА --help
  vetrel-lab --help | --version

Команды:
)";

const char* const kMainHelpBottom =
    R"(
Общие параметры:
  --decimal-comma  числа с десятичной запятой (по умолчанию — с точкой, при любых
                   региональных настройках); в CSV такие поля заключаются в кавычки
  -h, --help       эта справка
  --version        версия программы
  --               конец параметров

Значения — как на панели стенда: уровень генератора от %1 до %2 дБ, частота от %3 до %4 Гц,
порог от %5 до %6 дБ, развёртка 0.1, 0.25, 0.5, 1.0 или 1.5 мс/дел (положения 1–5),
чувствительность 0.5, 1.0 или 2.0 В/дел. Дробные числа можно писать с точкой или запятой.
Значение параметра — следующее слово или после знака «=»: --level 10, --level=10.
Устройства: limiter — ограничитель уровня, compressor — сжиматель (компрессор), expander —
расширитель (экспандер), clipper — пикосрезатель, compander — компандер, off — без регулятора.

Справка и сообщения — на русском языке, имена команд и параметров — на английском.
CSV — по RFC 4180: поля через запятую, строки оканчиваются CR LF, поле с запятой, кавычкой или
переводом строки заключается в кавычки, кавычка внутри удваивается; кодировка UTF-8.
)";

// After the file names' paragraph (file_names_help.h).
const char* const kMainHelpEnd =
    R"(Коды завершения: 0 — успешно, 1 — не удалось записать файл или стандартный вывод,
2 — ошибка в командной строке; у check — также 1, когда значение вне допуска, и 2, когда файл
не лист измерений (vetrel-lab check --help); у report --measured — тоже 2, когда файл не лист
измерений.
)";

QString MainHelp() {
    QString text = QString::fromUtf8(kMainHelpTop);
    for (const Command* command : Commands()) {
        text += QStringLiteral("  ") + QString::fromUtf8(command->name).leftJustified(16) +
                QString::fromUtf8(command->summary) + QLatin1Char('\n');
    }
    // The panel's ranges are the model's.
    const QString bottom = QString::fromUtf8(kMainHelpBottom)
                               .arg(model::kLowestLevel)
                               .arg(model::kHighestLevel)
                               .arg(model::kLowestFrequency)
                               .arg(model::kHighestFrequency)
                               .arg(model::kLowestThreshold)
                               .arg(model::kHighestThreshold);
    return text + bottom + QString::fromUtf8(kFileNamesHelp) + QString::fromUtf8(kMainHelpEnd);
}

const Command* FindCommand(const QString& name) {
    for (const Command* command : Commands()) {
        if (name == QLatin1String(command->name)) {
            return command;
        }
    }
    return nullptr;
}

QString CommandNames(const QString& separator, const QString& last) {
    QStringList names;
    for (const Command* command : Commands()) {
        names << QString::fromUtf8(command->name);
    }
    const QString tail = names.takeLast();
    return names.join(separator) + last + tail;
}

QString HelpHint(const QString& command) {
    return QStringLiteral("Справка: ") + QLatin1String(kProgram) +
           (command.isEmpty() ? QString() : QLatin1Char(' ') + command) + QStringLiteral(" --help");
}

}  // namespace

namespace {

// The options before the command: every leading --decimal-comma, taken off; true when given.
bool TakeDecimalComma(QList<Argument>& arguments) {
    bool comma = false;
    while (!arguments.isEmpty() && arguments.first().text == QLatin1String("--decimal-comma")) {
        comma = true;
        arguments.removeFirst();
    }
    return comma;
}

// The command named `name`; a usage error when there is none, which says what was meant when
// the word is an option given before any command.
const Command& CommandNamed(const QString& name) {
    const Command* found = FindCommand(name);
    if (found != nullptr) {
        return *found;
    }
    if (name.startsWith(QLatin1Char('-')) && name.size() > 1) {
        // An option before any command: the options belong to the commands.
        throw UsageError(QStringLiteral("сначала укажите команду (") +
                         CommandNames(QStringLiteral(", "), QStringLiteral(" или ")) +
                         QStringLiteral("), затем её параметры: ") + QLatin1String(kProgram) +
                         QStringLiteral(" КОМАНДА ") + Echoed(name) + QStringLiteral(" ..."));
    }
    throw UsageError(QStringLiteral("неизвестная команда «") + Echoed(name) +
                     QStringLiteral("»; возможны: ") +
                     CommandNames(QStringLiteral(", "), QStringLiteral(", ")));
}

// `text` as the run's whole output.
void PrintOnly(Outputs& outputs, const QString& text) {
    outputs.print(text);
    outputs.commit();
}

// The command line after the leading options: the program's help or version, a command's help
// (help COMMAND, or --help among its options), or the command run and its outputs committed;
// the run's exit status (kExitOk, or a status of the command's own). `command` is set to the
// command's name once it is known, for the hint after a usage error.
int RunCommandLine(QList<Argument>& arguments, bool comma, Outputs& outputs, QString& command) {
    if (arguments.isEmpty()) {
        throw UsageError(QStringLiteral("не указана команда: ") +
                         CommandNames(QStringLiteral(", "), QStringLiteral(" или ")));
    }
    const QString first = arguments.takeFirst().text;
    const bool helpWord = first == QLatin1String("help");
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        (helpWord && arguments.isEmpty())) {
        QLocale::setDefault(QLocale::c());
        PrintOnly(outputs, MainHelp());
        return kExitOk;
    }
    if (first == QLatin1String("--version")) {
        PrintOnly(outputs, QLatin1String(kProgram) + QLatin1Char(' ') +
                               QLatin1String(VETREL_VERSION) + QLatin1Char('\n'));
        return kExitOk;
    }
    const QString name = helpWord ? arguments.first().text : first;
    const Command& found = CommandNamed(name);
    command = name;
    Options options(command, found.options, found.takesFiles);
    if (helpWord) {
        arguments.removeFirst();
        if (!arguments.isEmpty()) {
            throw UsageError(QStringLiteral("лишний аргумент «") + Echoed(arguments.first().text) +
                             QStringLiteral("» команды help"));
        }
        PrintOnly(outputs, QString::fromUtf8(found.help));
        return kExitOk;
    }
    options.parse(arguments);
    if (options.helpAsked()) {
        PrintOnly(outputs, QString::fromUtf8(found.help));
        return kExitOk;
    }
    comma = comma || options.decimalComma();
    QLocale::setDefault(comma ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    if (found.printsText) {
        outputs.expectText();
    }
    const int status = found.runWithStatus != nullptr ? found.runWithStatus(options, outputs)
                                                      : (found.run(options, outputs), kExitOk);
    outputs.commit();
    return status;
}

}  // namespace

int RunLab(const QList<QByteArray>& rawArguments, StandardOutput standardOutput, QTextStream& err) {
    QList<Argument> arguments = Arguments(rawArguments);
    const bool comma = TakeDecimalComma(arguments);
    QString command;
    try {
        Outputs outputs(standardOutput);
        try {
            return RunCommandLine(arguments, comma, outputs, command);
        } catch (const UsageError& e) {
            err << kProgram << QStringLiteral(": ошибка: ") << e.message() << '\n'
                << HelpHint(command) << '\n';
            return kExitUsage;
        }
    } catch (const OutputError& e) {
        err << kProgram << QStringLiteral(": ошибка: ") << e.message() << '\n';
        return kExitOutputFailed;
    } catch (const std::bad_alloc&) {
        // Too large a picture for the memory this run may have: nothing is written.
        err << kProgram << QStringLiteral(": ошибка: недостаточно памяти; файлы не записаны\n");
        return kExitOutputFailed;
    }
}

}  // namespace vetrel::lab
