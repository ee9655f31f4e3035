// SPDX-License-Identifier: GPL-3.0-or-later
// The answer key: the measurements of items 3.1 to 3.4 as the PDF's text shows them, the same
// content as HTML with its pictures inside, and the title block.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "lab/measurements/timing.h"
#include "lab/report/report.h"
#include "platform/number_text.h"
#include "tests/lab/lab_fixture.h"
#include "tests/support/qt_printers.h"

namespace vetrel::lab::testing {
namespace {

class ReportTest : public LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }
    // Runs a poppler tool (poppler-utils) and gives its standard output.
    QString Poppler(const QString& tool, const QStringList& args) {
        const QString program = QStandardPaths::findExecutable(tool);
        EXPECT_FALSE(program.isEmpty()) << tool.toStdString() << " (poppler-utils) is missing";
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // The text of the PDF with every run of white space as one blank.
    QString PdfText(const QString& name) { return Poppler("pdftotext", {name, "-"}).simplified(); }
    QTemporaryDir dir_;
};

// What each item must state, from the bench's rules at a threshold of 0 dB: the limiter's knee
// at 0 dB (0.775 V), 0 + 20/4 = 5 dB at +20 dB; the compressor 0 to -10 dB over 40 dB, the
// expander 0 to -80 dB over 20 dB; the radio pulse's 1 ms phases of 8000 Hz, 4 periods in 0.5 ms;
// the noise of the plain channel at -5 dB (0.4358 V), the compander's at 4 x -5 = -20 dB
// (0.0775 V), the signal 0 dB (0.775 V) on both.
const char* const kAtZero[] = {
    "Группа: РТ-31",
    "Студент: Иванов И.",
    "3.1. Исследование работы ограничителя уровня",
    "Точка излома: Lвх = 0 дБ; Uвых.ном. = 0.775 В (0 дБ)",
    "D = 20 − (0) = 20 дБ; d = 5 − (0) = 5 дБ; D / d = 4",
    "3.2. Исследование работы сжимателя, расширителя и компандера",
    "dc = 10 дБ при Dвх = 40 дБ; Kсж = 40 / 10 = 4",
    "dp = 80 дБ при Dвх = 20 дБ; Kр = 80 / 20 = 4",
    "3.3. Определение временных параметров ограничителя максимальных уровней",
    "Частота заполнения: 4 периода на деление 0.5 мс: f = 8000 Гц",
    "Длительность импульса: 2 деления: τ = 1 мс; период повторения 2 мс",
    "3.4. Определение выигрыша при использовании компандерной системы",
    "ψ = 20 lg(0.775 / 0.4358) = 5 дБ",
    "ψк = 20 lg(0.775 / 0.0775) = 20 дБ",
    "Выигрыш: В = 20 − 5 = 15 дБ",
};

TEST_F(ReportTest, ThePdfStatesEveryItemsFiguresAndDefinitions) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read with poppler's tools, which run on Linux only";
#endif
    const ProgramRun run = RunLabProgram(
        {"report", "--output", "key.pdf", "--group", "РТ-31", "--student", "Иванов И."},
        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QString text = PdfText("key.pdf");
    for (const char* expected : kAtZero) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    // How each quantity is defined is said, not only its value.
    for (const char* term :
         {"Uвых.ном. — номинальное выходное напряжение", "D — диапазон ограничения",
          "d — полоса выходных уровней", "dc — динамический диапазон", "Коэффициент сжатия —",
          "Определение. Время срабатывания —", "Выигрыш — разность"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(term))) << term;
    }
    // The attack and recovery times are the bench's own, measured as the timing command does
    // (the limiter at 10 dB over its 0 dB threshold, 0.5 ms per division, 1 dB margin).
    BenchSettings settings;
    settings.level = 10;
    const DeviceTiming timing = MeasureTiming(model::dkLimiter, settings, 1.0);
    ASSERT_TRUE(timing.attack && timing.recovery);
    auto ms = [](double v) { return platform::FloatToStr(std::nearbyint(v * 10000) / 10000); };
    EXPECT_TRUE(
        text.contains("Время срабатывания ограничителя: " + ms(timing.attack->duration) + " мс"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Время восстановления: " + ms(timing.recovery->duration) + " мс"));

    // A4 pages, one item at least per page, each rendered whole.
    const QString info = Poppler("pdfinfo", {"key.pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")))
        << info.toStdString();
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 4);
    Poppler("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "1", "key.pdf", "page"});
    const QImage first(dir_.filePath("page-1.png"));
    ASSERT_FALSE(first.isNull());
    int ink = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            ink += first.pixelColor(x, y).lightness() < 128;
        }
    }
    EXPECT_GT(ink, 500);  // the title, the title block and the table
}

TEST_F(ReportTest, HtmlHasTheSameContentWithItsPicturesInside) {
    // A threshold of -10 dB: knee at -10 dB (0.2451 V), -10 + 30/4 = -2.5 dB at +20 dB; the title
    // block left as lines to fill in.
    const ProgramRun run =
        RunLabProgram({"report", "--output", "key.html", "--threshold", "-10"}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile file(dir_.filePath("key.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* expected :
         {"<html lang=\"ru\">", "Точка излома: Lвх = -10 дБ; Uвых.ном. = 0.2451 В (-10 дБ)",
          "D = 20 − (-10) = 30 дБ; d = -2.5 − (-10) = 7.5 дБ; D / d = 4", "Kсж = 40 / 10 = 4",
          "Kр = 80 / 20 = 4", "Выигрыш: В = 20 − 5 = 15 дБ",
          "Группа:</td><td>________________________"}) {
        EXPECT_TRUE(html.contains(QString::fromUtf8(expected))) << expected;
    }
    // Five pictures (two plots, three oscillograms), each a PNG inside the page.
    const QRegularExpression image("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"");
    int pictures = 0;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QImage picture =
            QImage::fromData(QByteArray::fromBase64(it.next().captured(1).toLatin1()), "PNG");
        EXPECT_FALSE(picture.isNull());
        ++pictures;
    }
    EXPECT_EQ(pictures, 5);
}

TEST_F(ReportTest, TheSameReportGivesTheSameBytes) {
    // Two runs of one command, as a teacher makes two keys: the same PDF, which carries no
    // creation date unless SOURCE_DATE_EPOCH gives one (2023-11-14 22:13:20 UTC here).
    for (const char* name : {"a.pdf", "b.pdf"}) {
        ASSERT_EQ(RunLabProgram({"report", "--output", name}, dir_.path()).status, 0);
    }
    QFile a(dir_.filePath("a.pdf"));
    QFile b(dir_.filePath("b.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray first = a.readAll();
    EXPECT_TRUE(first == b.readAll());
    EXPECT_FALSE(first.contains("/CreationDate"));
    ASSERT_EQ(RunLabProgram({"report", "--output", "c.pdf"}, dir_.path(),
                            {"SOURCE_DATE_EPOCH=1700000000"})
                  .status,
              0);
    QFile c(dir_.filePath("c.pdf"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QByteArray dated = c.readAll();
    EXPECT_TRUE(dated.contains("/CreationDate (D:20231114221320Z)"));
    EXPECT_EQ(dated.size(), first.size());
}

TEST_F(ReportTest, TheTitleBlockTakesNoControlCharacters) {
    const ProgramRun run = RunLabProgram({"report", "--output", "key.html", "--group", "\tРТ-31\n",
                                          "--student", "Иванов\x1b[31m\x01  И.\r\n"},
                                         dir_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile file(dir_.filePath("key.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Группа:</td><td>РТ-31</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Студент:</td><td>Иванов [31m И.</td>")));
    EXPECT_FALSE(html.contains(QChar(0x1b)));
    EXPECT_FALSE(html.contains(QChar(0x01)));
}

TEST_F(ReportTest, RefusesOtherFormatsAndNamesTheMissingOutput) {
    const ProgramRun odt = RunLabProgram({"report", "--output", "key.odt"}, dir_.path());
    EXPECT_EQ(odt.status, 2);
    EXPECT_TRUE(odt.err.startsWith(
        "vetrel-lab: ошибка: отчёт --output «key.odt»: формат выбирается по имени файла, оно "
        "должно оканчиваться на .pdf или .html\n"))
        << odt.err.toStdString();
    const ProgramRun none = RunLabProgram({"report"}, dir_.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("укажите файл отчёта: --output ФАЙЛ.pdf или ФАЙЛ.html"));
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

}  // namespace
}  // namespace vetrel::lab::testing
