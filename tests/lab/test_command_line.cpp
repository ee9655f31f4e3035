// SPDX-License-Identifier: GPL-3.0-or-later
// The real vetrel-lab: help, version, numbers whatever the locale, and bad usage.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class CommandLineTest : public LabTest {
protected:
    QTemporaryDir dir_;
};

TEST_F(CommandLineTest, HelpForTheProgramAndEachCommandAndTheVersion) {
    const ProgramRun help = RunLabProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    for (const char* text :
         {"characteristic", "scope", "timing", "snr", "report", "--decimal-comma",
          "Справка и сообщения — на русском языке, имена команд и параметров "
          "— на английском",
          "RFC 4180"}) {
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(text))) << text;
    }
    // Devices and folders as the system names them.
#ifdef _WIN32
    EXPECT_TRUE(help.out.contains("NUL — пустое устройство")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("..\\отчёты\\key.pdf"));
    EXPECT_FALSE(help.out.contains("/dev/"));
#else
    EXPECT_TRUE(help.out.contains("В устройство (/dev/null)")) << help.out.toStdString();
    EXPECT_FALSE(help.out.contains("NUL"));
#endif
    for (const char* command : {"characteristic", "scope", "timing", "snr", "report"}) {
        const QString usage = QStringLiteral("Использование: vetrel-lab ") + command;
        for (const QStringList& args : {QStringList{command, "--help"}, QStringList{command, "-h"},
                                        QStringList{"help", command}}) {
            const ProgramRun run = RunLabProgram(args);
            EXPECT_EQ(run.status, 0) << command;
            EXPECT_TRUE(run.out.startsWith(usage)) << run.out.toStdString();
        }
    }
    const ProgramRun version = RunLabProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vetrel-lab " VETREL_VERSION "\n");
}

TEST_F(CommandLineTest, TimingsHelpSaysWhichTimeBasesServe) {
    // 0.1 ms per division shows a settling curve, but not from a settled low phase; 1 and 1.5
    // ms per division draw the sine's peaks under three columns apart.
    const QString help = RunLabProgram({"timing", "--help"}).out.simplified();
    EXPECT_FALSE(help.contains("скачков не показывает")) << help.toStdString();
    for (const char* text :
         {"0.1 мс/дел не подходит", "кривая установления", "время срабатывания по ней больше",
          "оба времени читаются при 0.25 и 0.5 мс/дел", "(2.8 и 1.9)", "до 1.4 и 3.5 дБ"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
    }
}

TEST_F(CommandLineTest, ReportsHelpNamesEveryItemTheKeyHolds) {
    // The key has the peak clipper's characteristic of item 2.1, the compander's of item 3.2
    // with the noise generator off and on, and item 3.4's Uс read with the device switched off.
    const QString help = RunLabProgram({"report", "--help"}).out.simplified();
    for (const char* text : {"характеристикой пикосрезателя п. 2.1",
                             "2.1, 3.1 амплитудные характеристики ограничителя и пикосрезателя",
                             "и компандера (0…-40 дБ, без генератора шума и с ним)",
                             "Uс — при устройстве «Отключено»"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text << "\n" << help.toStdString();
    }
}

TEST_F(CommandLineTest, NumbersHaveAPointWhateverTheLocale) {
    const QStringList ru = {"LC_ALL=ru_RU.UTF-8", "LANG=ru_RU.UTF-8", "LC_NUMERIC=ru_RU.UTF-8"};
    const ProgramRun csv = RunLabProgram(
        {"characteristic", "--device", "compressor", "--from", "10", "--to", "10", "--csv", "-"},
        QString(), ru);
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.endsWith("\r\n10,2.5,1,1.0335\r\n")) << csv.out.toStdString();

    const ProgramRun comma =
        RunLabProgram({"--decimal-comma", "characteristic", "--device", "compressor", "--from",
                       "10", "--to", "10", "--csv", "-"});
    ASSERT_EQ(comma.status, 0) << comma.err.toStdString();
    EXPECT_TRUE(comma.out.endsWith("\r\n10,\"2,5\",1,\"1,0335\"\r\n")) << comma.out.toStdString();

    const ProgramRun snr = RunLabProgram({"snr"}, QString(), ru);
    EXPECT_TRUE(snr.out.contains("0.4358 В")) << snr.out.toStdString();
}

TEST_F(CommandLineTest, CommandsWriteTheirFiles) {
    ASSERT_TRUE(dir_.isValid());
    const ProgramRun c = RunLabProgram({"characteristic", "--device", "limiter", "--threshold",
                                        "-10", "--csv", "ou.csv", "--plot", "ou.svg"},
                                       dir_.path());
    ASSERT_EQ(c.status, 0) << c.err.toStdString();
    EXPECT_TRUE(c.out.contains("Амплитудная характеристика: ограничитель уровня, порог -10 дБ"));
    QFile csv(dir_.filePath("ou.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = csv.readAll().split('\n');
    ASSERT_EQ(records.size(), 43);  // header, -20 to 20 dB, the empty rest after the last CR LF
    EXPECT_EQ(records[21], "0,-7.5,-9,0.3268\r");
    EXPECT_TRUE(QFile::exists(dir_.filePath("ou.svg")));

    // A name in letters of several alphabets is the file's name, whatever the system's code page.
    const QString name = QStringLiteral("характеристика Ω.csv");
    const ProgramRun named =
        RunLabProgram({"characteristic", "--device", "limiter", "--csv", name}, dir_.path());
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath(name)));

    const ProgramRun png =
        RunLabProgram({"characteristic", "--device", "expander", "--plot", "ex.png"}, dir_.path());
    ASSERT_EQ(png.status, 0) << png.err.toStdString();
    EXPECT_EQ(QImage(dir_.filePath("ex.png")).size(), QSize(800, 560));

    // --annotate is a switch: the word after it is the next option, and the picture may be SVG.
    const ProgramRun annotated =
        RunLabProgram({"scope", "--annotate", "--output", "scope.svg"}, dir_.path());
    ASSERT_EQ(annotated.status, 0) << annotated.err.toStdString();
    QFile svg(dir_.filePath("scope.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));

    const ProgramRun timing = RunLabProgram({"timing", "--device", "compressor", "--level", "0"});
    ASSERT_EQ(timing.status, 0) << timing.err.toStdString();
    EXPECT_TRUE(timing.out.contains("время срабатывания: 0.2768 мс"));
}

struct BadUsage {
    const char* name;
    QStringList args;
    int status;
    const char* message;  // the first line on standard error, after "vetrel-lab: ошибка: "
};

TEST_F(CommandLineTest, BadUsageIsRefusedWithAClearMessage) {
    ASSERT_TRUE(dir_.isValid());
    const QString missingDir = dir_.filePath("no/such/dir");
    const BadUsage cases[] = {
        {"unknown_command",
         {"bogus"},
         2,
         "неизвестная команда «bogus»; возможны: characteristic, scope, timing, snr, report, "
         "sheet, check"},
        {"unknown_device",
         {"characteristic", "--device", "amplifier"},
         2,
         "неизвестное устройство --device «amplifier»; возможны: limiter, compressor, expander, "
         "clipper, compander, off"},
        {"no_device",
         {"characteristic"},
         2,
         "укажите устройство: --device limiter, compressor, expander, clipper, compander или off"},
        {"level_above",
         {"scope", "--output", "x.png", "--level", "41"},
         2,
         "уровень генератора, дБ: --level «41» вне пределов; допустимо от -99 до 40"},
        {"level_below",
         {"characteristic", "--device", "limiter", "--from", "-100"},
         2,
         "уровень генератора, дБ: --from «-100» вне пределов; допустимо от -99 до 40"},
        {"level_fraction",
         {"snr", "--level", "1.5"},
         2,
         "уровень генератора, дБ: --level «1.5» — не целое число; допустимо целое от -99 до 40"},
        {"level_huge",
         {"snr", "--level", "99999999999999999999"},
         2,
         "уровень генератора, дБ: --level «99999999999999999999» вне пределов; допустимо от -99 "
         "до 40"},
        {"frequency_below",
         {"scope", "--output", "x.png", "--frequency", "19"},
         2,
         "частота, Гц: --frequency «19» вне пределов; допустимо от 20 до 20000"},
        {"frequency_above",
         {"scope", "--output", "x.png", "--frequency=20001"},
         2,
         "частота, Гц: --frequency «20001» вне пределов; допустимо от 20 до 20000"},
        {"threshold_above",
         {"characteristic", "--device", "limiter", "--threshold", "41"},
         2,
         "порог, дБ: --threshold «41» вне пределов; допустимо от -40 до 40"},
        {"threshold_below",
         {"timing", "--threshold", "-41"},
         2,
         "порог, дБ: --threshold «-41» вне пределов; допустимо от -40 до 40"},
        {"time_base_step",
         {"scope", "--output", "x.png", "--time-base", "0.3"},
         2,
         "развёртка, мс/дел: --time-base «0.3» — такой ступени нет; возможны: 0.1, 0.25, 0.5, 1, "
         "1.5"},
        {"time_base_position",
         {"scope", "--output", "x.png", "--time-base-position", "6"},
         2,
         "положение переключателя развёртки: --time-base-position «6» вне пределов; допустимо "
         "от 1 до 5"},
        {"time_base_twice",
         {"scope", "--output", "x.png", "--time-base", "0.5", "--time-base-position", "3"},
         2,
         "развёртку задайте одним параметром: --time-base или --time-base-position"},
        {"sensitivity_step",
         {"scope", "--output", "x.png", "--sensitivity", "1.5"},
         2,
         "чувствительность, В/дел: --sensitivity «1.5» — такой ступени нет; возможны: 0.5, 1, 2"},
        {"sensitivity_text",
         {"scope", "--output", "x.png", "--sensitivity", "one"},
         2,
         "чувствительность, В/дел: --sensitivity «one» — не число; возможны: 0.5, 1, 2"},
        {"redraws_zero",
         {"scope", "--output", "x.png", "--redraws", "0"},
         2,
         "число обновлений экрана: --redraws «0» вне пределов; допустимо от 1 до 100000"},
        {"no_output", {"scope"}, 2, "укажите файл экрана: --output ФАЙЛ.png"},
        {"missing_value",
         {"scope", "--output", "x.png", "--level"},
         2,
         "параметру --level нужно значение"},
        {"twice", {"snr", "--level", "1", "--level", "2"}, 2, "параметр --level указан дважды"},
        {"unknown_option",
         {"snr", "--frobnicate", "1"},
         2,
         "неизвестный параметр --frobnicate команды snr"},
        {"stray_argument", {"snr", "extra"}, 2, "лишний аргумент «extra» команды snr"},
        {"noise_value",
         {"scope", "--output", "x.png", "--noise", "yes"},
         2,
         "неверное значение --noise «yes»; возможны: on, off"},
        {"signal_value",
         {"scope", "--output", "x.png", "--signal", "square"},
         2,
         "неизвестный сигнал --signal «square»; возможны: sine (синус), pulse (радиоимпульс), "
         "off (генератор выключен)"},
        {"plot_format",
         {"characteristic", "--device", "limiter", "--plot", "ou.jpg"},
         2,
         "график --plot «ou.jpg»: формат выбирается по имени файла, оно должно оканчиваться на "
         ".png, .svg или .pdf"},
        {"timing_device",
         {"timing", "--device", "clipper"},
         2,
         "время срабатывания измеряется у limiter, compressor и expander (или all); "
         "пикосрезатель на стенде не имеет инерции"},
        {"timing_fast_time_base",
         {"timing", "--time-base", "0.1"},
         2,
         "развёртка --time-base 0.1 мс/дел: экран (0.6 мс) короче фазы радиоимпульса, его "
         "установившаяся картина не начинается со скачка от установившейся фазы половинной "
         "амплитуды; возможны 0.25, 0.5, 1, 1.5"},
        {"margin",
         {"timing", "--margin", "5"},
         2,
         "допуск, дБ: --margin «5» вне пределов; допустимо от 0.2 до 3"},
        {"short_unknown", {"snr", "-d"}, 2, "неизвестный параметр -d команды snr"},
        {"after_options_end",
         {"snr", "--", "--level", "1"},
         2,
         "лишний аргумент «--level» команды snr"},
        {"option_before_command",
         {"--level", "10"},
         2,
         "сначала укажите команду (characteristic, scope, timing, snr, report, sheet или check), "
         "затем её "
         "параметры: vetrel-lab КОМАНДА --level ..."},
        {"unknown_short_option_before_command",
         {"-x"},
         2,
         "сначала укажите команду (characteristic, scope, timing, snr, report, sheet или check), "
         "затем её "
         "параметры: vetrel-lab КОМАНДА -x ..."},
        // Spaces and line breaks around a number are refused alike, and shown as typed.
        {"level_with_space",
         {"snr", "--level", "10 "},
         2,
         "уровень генератора, дБ: --level «10 » — не целое число; допустимо целое от -99 до 40"},
        {"level_with_line_break",
         {"snr", "--level", "10\n"},
         2,
         "уровень генератора, дБ: --level «10\\n» — не целое число; допустимо целое от -99 до 40"},
        {"sensitivity_with_line_break",
         {"scope", "--output", "x.png", "--sensitivity", "1\n"},
         2,
         "чувствительность, В/дел: --sensitivity «1\\n» — не число; возможны: 0.5, 1, 2"},
        {"size_width_named_first",
         {"characteristic", "--device", "limiter", "--plot", "x.svg", "--size", "100x100"},
         2,
         "ширина графика, точек: --size «100» вне пределов; допустимо от 320 до 8000"},
        {"size_height",
         {"characteristic", "--device", "limiter", "--plot", "x.svg", "--size", "400x100"},
         2,
         "высота графика, точек: --size «100» вне пределов; допустимо от 240 до 8000"},
        {"help_of_unknown",
         {"help", "bogus"},
         2,
         "неизвестная команда «bogus»; возможны: characteristic, scope, timing, snr, report, "
         "sheet, check"},
        {"no_command",
         {},
         2,
         "не указана команда: characteristic, scope, timing, snr, report, sheet или check"},
        {"unwritable_dir", {"scope", "--output", missingDir + "/x.png"}, 1, nullptr},
        {"output_is_dir",
         {"characteristic", "--device", "limiter", "--csv", dir_.path()},
         1,
         nullptr},
    };
    for (const BadUsage& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunLabProgram(c.args, dir_.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const QStringList lines = run.err.split('\n');
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        if (c.message != nullptr) {
            EXPECT_EQ(lines[0],
                      QStringLiteral("vetrel-lab: ошибка: ") + QString::fromUtf8(c.message));
            EXPECT_TRUE(lines[1].startsWith("Справка: vetrel-lab")) << lines[1].toStdString();
        }
    }
    // Nothing was written by a refused command.
    EXPECT_FALSE(QFile::exists(dir_.filePath("x.png")));

    const ProgramRun missing = RunLabProgram({"scope", "--output", missingDir + "/x.png"});
    // Paths are shown in the system's own form (backslashes on Windows).
    EXPECT_EQ(missing.err, QStringLiteral("vetrel-lab: ошибка: не удалось записать файл «") +
                               QDir::toNativeSeparators(missingDir + "/x.png") +
                               "»: нет каталога «" + QDir::toNativeSeparators(missingDir) + "»\n");
    const ProgramRun directory =
        RunLabProgram({"characteristic", "--device", "limiter", "--csv", dir_.path()});
    EXPECT_EQ(directory.err, QStringLiteral("vetrel-lab: ошибка: не удалось записать файл «") +
                                 QDir::toNativeSeparators(dir_.path()) + "»: это каталог\n");

    // A huge argument (as long as a Windows command line may hold) is quoted by its beginning
    // and its end.
    const QString huge = QString(100, 'a') + QString(30000, 'b') + QString(50, 'c');
    const ProgramRun stray = RunLabProgram({"snr", huge});
    EXPECT_EQ(stray.status, 2);
    EXPECT_TRUE(stray.err.startsWith(QStringLiteral("vetrel-lab: ошибка: лишний аргумент «") +
                                     QString(100, 'a') + "…" + QString(50, 'c') +
                                     "» команды snr\n"))
        << stray.err.left(400).toStdString();
    EXPECT_LT(stray.err.size(), 400);
}

// With no font that writes Russian, a command that draws text fails, says why and writes
// nothing, and one that draws none runs as ever. No font at all: fontconfig given a
// configuration without folders (Linux), the fonts folder named empty (Windows).
TEST_F(CommandLineTest, TextThatCannotBeDrawnFailsAndSaysWhy) {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkdir("no-fonts"));
    QFile config(dir_.filePath("fonts.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                 QFile::encodeName(dir_.filePath("cache")) + "</cachedir></fontconfig>\n");
    config.close();
    const QStringList noFonts = {"FONTCONFIG_FILE=" + config.fileName(),
                                 "QT_QPA_FONTDIR=" + dir_.filePath("no-fonts")};
    const QStringList drawing[] = {
        {"characteristic", "--device", "limiter", "--plot", "plot.png"},
        {"scope", "--annotate", "--output", "scope.pdf"},
        {"report", "--output", "key.pdf"},
    };
    for (const QStringList& args : drawing) {
        const ProgramRun run = RunLabProgram(args, dir_.path(), noFonts);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("vetrel-lab: ошибка: нет ") && run.err.contains("шрифт") &&
                    run.err.endsWith("файлы не записаны\n"))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir_.filePath(args.last()))) << args.last().toStdString();
    }
    const ProgramRun snr = RunLabProgram({"snr"}, dir_.path(), noFonts);
    EXPECT_EQ(snr.status, 0) << snr.err.toStdString();
    EXPECT_TRUE(snr.out.contains("Выигрыш")) << snr.out.toStdString();
}

#ifdef _WIN32
TEST_F(CommandLineTest, NulTakesTheBytesAndLeavesNoFile) {
    ASSERT_TRUE(dir_.isValid());
    const ProgramRun run =
        RunLabProgram({"characteristic", "--device", "limiter", "--csv", "NUL"}, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Амплитудная характеристика")));
    EXPECT_TRUE(
        QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty());
}
#endif

TEST_F(CommandLineTest, ValuesAfterAnEqualsSignAndTheEndOfOptions) {
    // "--level=-5", "--level -5" and the same after a "--" that ends nothing but options.
    const ProgramRun spaced = RunLabProgram({"snr", "--level", "-5"});
    ASSERT_EQ(spaced.status, 0) << spaced.err.toStdString();
    EXPECT_TRUE(spaced.out.contains("синус, -5 дБ")) << spaced.out.toStdString();
    for (const QStringList& args :
         {QStringList{"snr", "--level=-5"}, QStringList{"snr", "--level=-5", "--"}}) {
        const ProgramRun run = RunLabProgram(args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, spaced.out);
    }
}

}  // namespace
}  // namespace vetrel::lab::testing
