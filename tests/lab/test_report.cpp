// SPDX-License-Identifier: GPL-3.0-or-later
// The answer key: the measurements of items 3.1 to 3.4 as the PDF's text shows them, the pages as
// a teacher prints them (measured on the rendered pages: words' boxes from pdftotext -bbox, the
// pages' pixels from pdftoppm), the same content as HTML with its figures inside, and the title
// block.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>

#include "lab/measurements/timing.h"
#include "lab/report/layout.h"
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
        return RunPoppler(dir_.path(), tool, args);
    }
    // The text of the PDF with every run of white space as one blank.
    QString PdfText(const QString& name) { return Poppler("pdftotext", {name, "-"}).simplified(); }

    struct Word {
        double x0, y0, x1, y1;  // pt from the page's top left
        QString text;
    };
    struct Page {
        double width = 0, height = 0;  // pt
        std::vector<Word> words;
        // The page's lines: words sharing a baseline, left to right, joined by blanks.
        QStringList Lines() const {
            std::map<long, std::vector<const Word*>> rows;
            for (const Word& w : words) {
                rows[std::lround(w.y1 * 4)].push_back(&w);
            }
            QStringList lines;
            for (auto& [y, row] : rows) {
                std::sort(row.begin(), row.end(),
                          [](const Word* a, const Word* b) { return a->x0 < b->x0; });
                QStringList texts;
                for (const Word* w : row) {
                    texts << w->text;
                }
                lines << texts.join(QLatin1Char(' '));
            }
            return lines;
        }
        QString Text() const { return Lines().join(QLatin1Char(' ')); }
        const Word* Find(const QString& text) const {
            for (const Word& w : words) {
                if (w.text == text) {
                    return &w;
                }
            }
            return nullptr;
        }
    };
    // The words of each page with their boxes.
    std::vector<Page> PdfPages(const QString& name) {
        const QString xhtml = Poppler("pdftotext", {"-bbox", name, "-"});
        std::vector<Page> pages;
        const QRegularExpression page("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">");
        const QRegularExpression word(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
            "yMax=\"([\\d.]+)\">([^<]*)</word>");
        for (const QString& chunk : xhtml.split(QStringLiteral("</page>"))) {
            const QRegularExpressionMatch p = page.match(chunk);
            if (!p.hasMatch()) {
                continue;
            }
            Page out{p.captured(1).toDouble(), p.captured(2).toDouble(), {}};
            for (auto it = word.globalMatch(chunk); it.hasNext();) {
                const QRegularExpressionMatch w = it.next();
                QString text = w.captured(5);
                text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
                text.replace("&amp;", "&");
                out.words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(),
                                     w.captured(3).toDouble(), w.captured(4).toDouble(), text});
            }
            pages.push_back(std::move(out));
        }
        return pages;
    }
    // The index of the page whose text holds `text`, -1 if none.
    static int PageWith(const std::vector<Page>& pages, const QString& text) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].Text().contains(text)) {
                return int(i);
            }
        }
        return -1;
    }
    // The pages rendered at `dpi`, page-1.png ...
    std::vector<QImage> Rendered(const QString& name, int dpi) {
        Poppler("pdftoppm", {"-png", "-r", QString::number(dpi), name, "shot"});
        std::vector<QImage> images;
        const QStringList files =
            QDir(dir_.path()).entryList({"shot-*.png"}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            images.emplace_back(dir_.filePath(f));
        }
        return images;
    }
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
    "Частота заполнения (рис. 3): 4 периода на деление 0.5 мс: f = 8000 Гц",
    "Длительность импульса (рис. 3): 2 деления: τ = 1 мс; период повторения 2 мс",
    "3.4. Определение выигрыша при использовании компандерной системы",
    "ψ = 20 lg(0.775 / 0.4358) = 5 дБ",
    "ψк = 20 lg(0.775 / 0.0775) = 20 дБ",
    "Выигрыш: В = 20 − 5 = 15 дБ",
    // Item 2.1: the peak clipper, min(I, 0): the knee at 0 dB and no band above it.
    "Пикосрезатель: точка излома: Lвх = 0 дБ; Uвых.ном. = 0.775 В (0 дБ); D = 20 дБ; d = 0 дБ",
    // Item 3.2's compander: with the noise on, 4 x -5 = -20 dB at the least.
    "с генератором шума уровень на выходе не опускается ниже -20 дБ (0.0775 В)",
    "Компандер — с выключенным и с включённым генератором шума",
    // Item 3.4: Uс at the generator's output is read with no device in the channel.
    "«Uс на выходе ГЗЧ» снимается с устройством «Отключено»",
    "ψк = 20 lg(Uс.к / Uш.к)",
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
    // Attack and recovery of the limiter at 10 dB over 0 dB, 0.5 ms per division, 1 dB margin:
    // columns 25 and 115 of 3 / 271 ms (the timing tests derive them), 0.2768 and 0.2731 ms.
    // A student reads them at the sine's peaks, 1 / 16000 s apart: to 0.01 ms, ± 0.0625 + one
    // column 0.0111 + half a digit 0.005 = 0.0786 ms.
    EXPECT_TRUE(
        text.contains("Время срабатывания ограничителя (рис. 4): 0.28 ± 0.08 мс (по модели "
                      "0.2768 мс)"))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("Время восстановления (рис. 4): 0.27 ± 0.08 мс (по модели 0.2731 мс)"));
    // Which time bases serve: 0.25 and 0.5 ms per division; 0.1 gives 0.32 ms on the steady
    // picture (column 144 of 0.6 / 271 ms) instead of 0.27 (column 121).
    for (const char* row : {"0.1 0.27 (на установившейся картине 0.32) — нет", "0.25 0.27 0.27 да",
                            "0.5 0.28 0.27 да", "1 0.28 0.28 нет", "1.5 0.3 0.3 нет"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row;
    }
    // Fig. 5 at 3 dB over the threshold.
    EXPECT_TRUE(text.contains("пикосрезатель; радиоимпульс, 3 дБ, 8000 Гц; порог 0 дБ"));

    // A4 pages, one item at least per page, each rendered whole.
    const QString info = Poppler("pdfinfo", {"key.pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")))
        << info.toStdString();
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 4);
}

// The bottom of a page's ink as a share of the text area's height (A4, 15 mm margins above and
// below): how full the page is.
double Fill(const QImage& page) {
    int lowest = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y).lightness() < 200) {
                lowest = y;
                break;
            }
        }
    }
    const double mm = 297.0 * (lowest + 1) / page.height();
    return (mm - 15) / (297 - 30);
}

TEST_F(ReportTest, TheKeysPagesPrintAsTheyAre) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read with poppler's tools, which run on Linux only";
#endif
    ASSERT_EQ(RunLabProgram({"report", "--output", "key.pdf"}, dir_.path()).status, 0);
    const std::vector<Page> pages = PdfPages("key.pdf");
    ASSERT_GE(pages.size(), 4u);

    // The program's version on page 1, from the build.
    EXPECT_TRUE(pages[0].Text().contains("(vetrel-lab " VETREL_VERSION ")"))
        << pages[0].Text().toStdString();

    // No text outside the text area (15 mm above and below, 18 mm left, 15 mm right: a line cut
    // by a page break is drawn there, clipped to nothing), and the last line of a page not
    // again at the top of the next.
    constexpr double kPt = 72 / 25.4;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (const Word& w : pages[i].words) {
            EXPECT_TRUE(w.y0 >= 15 * kPt - 1 && w.y1 <= pages[i].height - 15 * kPt + 1 &&
                        w.x0 >= 18 * kPt - 1 && w.x1 <= pages[i].width - 15 * kPt + 1)
                << "page " << i + 1 << ": " << w.text.toStdString() << " at " << w.x0 << ", "
                << w.y0;
        }
        if (i + 1 < pages.size()) {
            const QString last = pages[i].Lines().constLast();
            EXPECT_FALSE(pages[i + 1].Lines().constFirst() == last)
                << "page " << i + 2 << " repeats " << last.toStdString();
        }
    }

    // Each figure on one page with its caption and, for the oscillograms, its settings line.
    // The figures are vectors, so their own titles and legends are the page's text.
    const struct {
        const char* caption;
        const char* inFigure;
        const char* settings;
    } figures[] = {
        {"Рис. 1.", "пикосрезатель, порог 0 дБ", nullptr},
        {"Рис. 2.", "компандер, с шумом", nullptr},
        {"Рис. 3.", "Индикаторы: уровень на выходе 0 дБ",
         "Настройки стенда: без регулятора; радиоимпульс"},
        {"Рис. 4.", "Отклик инерционного ограничителя",
         "Настройки стенда: ограничитель уровня; радиоимпульс, 10 дБ"},
        {"Рис. 5.", "Отклик пикосрезателя", "Настройки стенда: пикосрезатель; радиоимпульс, 3 дБ"},
    };
    for (const auto& f : figures) {
        const int page = PageWith(pages, QString::fromUtf8(f.caption));
        ASSERT_GE(page, 0) << f.caption;
        EXPECT_TRUE(pages[page].Text().contains(QString::fromUtf8(f.inFigure)))
            << f.caption << pages[page].Text().toStdString();
        if (f.settings) {
            EXPECT_TRUE(pages[page].Text().contains(QString::fromUtf8(f.settings))) << f.caption;
        }
    }

    // Every label of 8 pt or more. Poppler's box of a word runs from the font's ascent to its
    // descent, 1.05 (DejaVu Sans) to 1.12 (Liberation Sans) times the size; a turned word of
    // one letter is as wide as a level one is high.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (const Word& w : pages[i].words) {
            const double height =
                w.text.size() == 1 ? std::max(w.y1 - w.y0, w.x1 - w.x0) : w.y1 - w.y0;
            EXPECT_GE(height, 8 * 1.05) << "page " << i + 1 << ": " << w.text.toStdString();
        }
    }

    // Fig. 4 marks where attack and recovery are read: each label over the middle of its
    // span, from the step at 0 ms to 0.2768 ms and from the step at 1 ms to 1.2731 ms, on the
    // scale of the time axis' labels 0.5 and 2.5 under the screen.
    const Page& fig4 = pages[std::size_t(PageWith(pages, "Рис. 4."))];
    const Word* half = nullptr;
    const Word* twoAndHalf = nullptr;
    for (const Word& a : fig4.words) {
        for (const Word& b : fig4.words) {
            if (a.text == "0.5" && b.text == "2.5" && std::fabs(a.y1 - b.y1) < 0.5) {
                half = &a;
                twoAndHalf = &b;
            }
        }
    }
    const Word* attack = fig4.Find("tср");
    const Word* recovery = fig4.Find("tв");
    ASSERT_TRUE(half && twoAndHalf && attack && recovery);
    auto centre = [](const Word* w) { return (w->x0 + w->x1) / 2; };
    const double perMs = (centre(twoAndHalf) - centre(half)) / 2;
    auto at = [&](double ms) { return centre(half) + (ms - 0.5) * perMs; };
    EXPECT_NEAR(centre(attack), at(0.2768 / 2), 1.5);
    EXPECT_NEAR(centre(recovery), at((1 + 1.2731) / 2), 1.5);
    EXPECT_LT(attack->y1, half->y0);  // above the screen

    // No picture but vectors: the same bytes whatever image plugins Qt has.
    EXPECT_EQ(Poppler("pdfimages", {"-list", "key.pdf"}).trimmed().count('\n'), 1)
        << "only the list's two heading lines";

    const std::vector<QImage> shots = Rendered("key.pdf", 40);
    ASSERT_EQ(shots.size(), pages.size());
    // No page but the last more than half empty.
    for (std::size_t i = 0; i + 1 < shots.size(); ++i) {
        EXPECT_GE(Fill(shots[i]), 0.5) << "page " << i + 1;
    }
    // The oscillograms at the text's width: the screen alone (546 of the figure's 660 units)
    // spans 0.8 of the 177 mm between the margins.
    const QImage& screenPage = shots[std::size_t(PageWith(pages, "Рис. 4."))];
    int left = screenPage.width(), right = -1;
    for (int y = 0; y < screenPage.height(); ++y) {
        for (int x = 0; x < screenPage.width(); ++x) {
            const QColor c = screenPage.pixelColor(x, y);
            if (std::abs(c.red() - 48) < 12 && std::abs(c.green() - 82) < 12 &&
                std::abs(c.blue() - 54) < 12) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    const double screenMm = 210.0 * (right - left + 1) / screenPage.width();
    EXPECT_NEAR(screenMm, 177 * 546.0 / 660, 3) << screenMm;
}

// Blocks for the layout's rules: `lines` lines of text, a figure of 600 units of the text's
// 669 across (as tall as 0.6 of the page's 1009) that names itself, its settings line before it
// and its caption after, and a paragraph after all.
std::vector<Block> Handout(int lines) {
    QStringList text;
    for (int i = 1; i <= lines; ++i) {
        text << QStringLiteral("строка %1 текста перед рисунком").arg(i);
    }
    return {Heading(QStringLiteral("Раздел")),
            Paragraph(text.join(QStringLiteral("<br>"))),
            Settings(QStringLiteral("строка настроек рисунка")),
            Figure(QSize(669, 600),
                   [](Painter& p) {
                       p.Polyline({QPointF(0, 0), QPointF(669, 0), QPointF(669, 600),
                                   QPointF(0, 600), QPointF(0, 0)},
                                  QColor(0, 0, 0), 2);
                       p.Text(QPointF(334, 300), QStringLiteral("РИСУНОК"), Align::Centre, 13);
                   }),
            Caption(QStringLiteral("Рис. 1. Подпись")),
            Paragraph(QStringLiteral("абзац после рисунка"))};
}

TEST_F(ReportTest, AFigureKeepsItsSettingsAndCaptionShrinksOrLetsTheTextPass) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read with poppler's tools, which run on Linux only";
#endif
    auto write = [&](const QString& name, int lines) {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BlocksPdf(Handout(lines), QStringLiteral("проба")));
    };
    // After 40 lines (about 0.6 of the page) the figure's run does not fit, and the page is
    // not half empty: the run goes to the next page whole, and the paragraph after it fills
    // this one.
    write("float.pdf", 40);
    const std::vector<Page> floated = PdfPages("float.pdf");
    ASSERT_EQ(floated.size(), 2u);
    EXPECT_TRUE(floated[0].Text().contains("строка 40 текста"));
    EXPECT_TRUE(floated[0].Text().contains("абзац после рисунка"));
    for (const char* text : {"строка настроек рисунка", "РИСУНОК", "Рис. 1. Подпись"}) {
        EXPECT_TRUE(floated[1].Text().contains(QString::fromUtf8(text))) << text;
    }
    const Word* settings = floated[1].Find("настроек");
    const Word* figure = floated[1].Find("РИСУНОК");
    const Word* caption = floated[1].Find("Подпись");
    ASSERT_TRUE(settings && figure && caption);
    EXPECT_LT(settings->y1, figure->y0);
    EXPECT_LT(figure->y1, caption->y0);

    // After 26 lines (about 0.4 of the page) the page would be left more than half empty: the
    // figure shrinks to fit on it with its settings line and caption, its text no smaller than
    // 8 pt (the shrink stops where 13 units come to 8 pt).
    write("shrink.pdf", 26);
    const std::vector<Page> shrunk = PdfPages("shrink.pdf");
    ASSERT_FALSE(shrunk.empty());
    for (const char* text : {"строка 26 текста", "строка настроек рисунка", "Рис. 1. Подпись"}) {
        EXPECT_TRUE(shrunk[0].Text().contains(QString::fromUtf8(text))) << text;
    }
    const Word* small = shrunk[0].Find("РИСУНОК");
    const Word* full = floated[1].Find("РИСУНОК");
    ASSERT_TRUE(small && full);
    EXPECT_LT(small->y1 - small->y0, full->y1 - full->y0);
    EXPECT_GE((small->y1 - small->y0) / (full->y1 - full->y0), 8.0 / (13 * 0.75) - 1e-3);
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
    // Five figures (two plots, three oscillograms), each an SVG inside the page, drawn as
    // vectors: no raster picture within.
    const QRegularExpression image("<img src=\"data:image/svg\\+xml;base64,([A-Za-z0-9+/=]+)\"");
    int pictures = 0;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QByteArray svg = QByteArray::fromBase64(it.next().captured(1).toLatin1());
        EXPECT_TRUE(svg.contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
        EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
        EXPECT_FALSE(svg.contains("<image"));
        ++pictures;
    }
    EXPECT_EQ(pictures, 5);
    EXPECT_FALSE(html.contains("image/png"));
}

TEST_F(ReportTest, TheOscillogramsCaptionsSayWhatTheScreenShows) {
    // At 0 dB the limiter is set 10 dB and the clipper 3 dB over the threshold: the attack and
    // recovery marked, the full phase's peaks cut. At the highest threshold, 40 dB, the
    // generator's highest level reaches no more than the threshold: nothing is marked or cut.
    struct Case {
        const char* threshold;
        bool regulates;
    };
    for (const Case c : {Case{"0", true}, Case{"40", false}}) {
        const ProgramRun run = RunLabProgram(
            {"report", "--output", "key.html", "--threshold", c.threshold}, dir_.path());
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QFile file(dir_.filePath("key.html"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_EQ(
            html.contains(QString::fromUtf8("отмечено, где отсчитываются время срабатывания")),
            c.regulates)
            << c.threshold;
        EXPECT_EQ(html.contains(QString::fromUtf8("вершины фазы полной амплитуды срезаны")),
                  c.regulates)
            << c.threshold;
        EXPECT_EQ(html.contains(QString::fromUtf8(
                      "Рис. 5. Отклик пикосрезателя на радиоимпульс: уровень генератора не выше "
                      "порога, срезать нечего")),
                  !c.regulates)
            << c.threshold;
        EXPECT_EQ(html.contains(QString::fromUtf8("Рис. 4. Отклик ограничителя уровня на "
                                                  "радиоимпульс: уровень генератора не выше "
                                                  "порога, ограничитель не регулирует")),
                  !c.regulates)
            << c.threshold;
    }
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
