// SPDX-License-Identifier: GPL-3.0-or-later
// The amplitude characteristic: the bench's steady levels per generator level, and the table,
// CSV and plot made of them.
#include <QImage>
#include <QPointF>
#include <QXmlStreamReader>

#include <cmath>

#include "lab/common/csv.h"
#include "lab/common/error.h"
#include "lab/figures/plot.h"
#include "lab/measurements/characteristic.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class CharacteristicTest : public LabTest {};

struct WorkedRow {
    const char* name;
    model::DeviceKind device;
    std::int32_t level;
    bool noise;
    bool generatorOff;
    double output;
    double low;
    double voltage;  // to six decimals
};

// The model's worked values, all at a threshold of -10 dB.
const WorkedRow kWorked[] = {
    {"limiter_0", model::dkLimiter, 0, false, false, -7.5, -9, 0.326815},
    {"limiter_m8", model::dkLimiter, -8, false, false, -9.5, -11, 0.259598},
    {"limiter_m30", model::dkLimiter, -30, false, false, -30, -36, 0.024508},
    {"compressor_0", model::dkCompressor, 0, false, false, 0, -1.5, 0.775},
    {"compressor_m8", model::dkCompressor, -8, false, false, -2, -3.5, 0.615604},
    {"expander_m8", model::dkExpander, -8, false, false, -32, -56, 0.019467},
    {"clipper_0", model::dkPeakClipper, 0, false, false, -10, -10, 0.245077},
    {"clipper_m8", model::dkPeakClipper, -8, false, false, -10, -14, 0.245077},
    {"compander_m8_noise", model::dkCompander, -8, true, false, -8, -14, 0.308533},
    {"compander_m30_noise", model::dkCompander, -30, true, false, -20, -20, 0.0775},
    {"compander_m30", model::dkCompander, -30, false, false, -30, -36, 0.024508},
    {"off_m8_noise", model::dkOff, -8, true, false, -5, -5, 0.435815},
    {"off_m30", model::dkOff, -30, false, false, -30, -36, 0.024508},
    {"compander_generator_off_noise", model::dkCompander, 0, true, true, -20, -20, 0.0775},
    {"off_generator_off_noise", model::dkOff, 0, true, true, -5, -5, 0.435815},
};

TEST_F(CharacteristicTest, GivesTheWorkedLevelsAndVoltages) {
    for (const WorkedRow& w : kWorked) {
        BenchSettings settings;
        settings.device = w.device;
        settings.threshold = -10;
        settings.noise = w.noise;
        settings.signal = w.generatorOff ? model::smOff : model::smSine;
        const Characteristic c = BuildCharacteristic(settings, {w.level});
        ASSERT_EQ(c.rows.size(), 1u) << w.name;
        const CharacteristicRow& row = c.rows[0];
        EXPECT_EQ(row.generatorLevel, w.level) << w.name;
        EXPECT_EQ(row.inputLevel, w.generatorOff ? -1000 : w.level) << w.name;
        EXPECT_EQ(row.outputLevel, w.output) << w.name;
        EXPECT_EQ(row.outputLevelLow, w.low) << w.name;
        EXPECT_NEAR(row.outputVoltage, w.voltage, 5e-7) << w.name;
    }
}

TEST_F(CharacteristicTest, FieldsAreRoundedAsOnTheReadouts) {
    BenchSettings limiter;
    limiter.device = model::dkLimiter;
    limiter.threshold = -10;
    const Characteristic l = BuildCharacteristic(limiter, {0});
    EXPECT_EQ(CharacteristicFields(l.rows[0]), QStringList({"0", "-7.5", "-9", "0.3268"}));

    // The expander at -99 dB gives -396 dB, shown as "-inf"; 8.7 uV rounds to 0.
    BenchSettings expander;
    expander.device = model::dkExpander;
    const Characteristic e = BuildCharacteristic(expander, {-99});
    EXPECT_EQ(CharacteristicFields(e.rows[0]), QStringList({"-99", "-inf", "-inf", "0"}));

    // The compressor at 10 dB: the readouts' 2,5 and 1,0335, with the point by default.
    BenchSettings compressor;
    compressor.device = model::dkCompressor;
    const Characteristic k = BuildCharacteristic(compressor, {10});
    EXPECT_EQ(CharacteristicFields(k.rows[0]), QStringList({"10", "2.5", "1", "1.0335"}));
}

TEST_F(CharacteristicTest, DefaultRangesAreThoseOfTheExercise) {
    const struct {
        model::DeviceKind device;
        std::int32_t from, to;
    } ranges[] = {
        {model::dkLimiter, -20, 20},     {model::dkCompressor, 0, -40}, {model::dkExpander, 0, -20},
        {model::dkPeakClipper, -20, 20}, {model::dkCompander, 0, -40},  {model::dkOff, 0, -40},
    };
    for (const auto& r : ranges) {
        const LevelRange range = DefaultRange(r.device);
        EXPECT_EQ(range.from, r.from) << int(r.device);
        EXPECT_EQ(range.to, r.to) << int(r.device);
    }
    const std::vector<std::int32_t> up = LevelSweep(-20, 20, 1);
    ASSERT_EQ(up.size(), 41u);
    EXPECT_EQ(up.front(), -20);
    EXPECT_EQ(up.back(), 20);
    EXPECT_EQ(LevelSweep(0, -10, 3), (std::vector<std::int32_t>{0, -3, -6, -9}));
    EXPECT_EQ(LevelSweep(-99, 40, 139), (std::vector<std::int32_t>{-99, 40}));
    EXPECT_EQ(LevelSweep(5, 5, 1), (std::vector<std::int32_t>{5}));
}

TEST_F(CharacteristicTest, CsvIsRfc4180WithCrLfAndQuotedFields) {
    EXPECT_EQ(CsvWriter::Field("plain"), "plain");
    EXPECT_EQ(CsvWriter::Field("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvWriter::Field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvWriter::Field("two\nlines"), "\"two\nlines\"");

    BenchSettings settings;
    settings.device = model::dkLimiter;
    settings.threshold = -10;
    const Characteristic c = BuildCharacteristic(settings, {0, -30});
    const QByteArray expected =
        "\"Уровень генератора, дБ\",\"Уровень на выходе, дБ\",\"Уровень в фазе -6 дБ, дБ\","
        "\"Напряжение на выходе, В\"\r\n"
        "0,-7.5,-9,0.3268\r\n"
        "-30,-30,-36,0.0245\r\n";
    EXPECT_EQ(CharacteristicCsv(c), expected);

    // With the decimal comma every fractional number is quoted.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_TRUE(CharacteristicCsv(c).endsWith(
        "\r\n0,\"-7,5\",-9,\"0,3268\"\r\n-30,-30,-36,\"0,0245\"\r\n"));
}

TEST_F(CharacteristicTest, TableHasTitleHeaderAndOneLinePerLevel) {
    BenchSettings settings;
    settings.device = model::dkLimiter;
    settings.threshold = -10;
    const QStringList lines =
        CharacteristicTable(BuildCharacteristic(settings, {0, -8, -30})).split('\n');
    ASSERT_EQ(lines.size(),
              6);  // title, header, three rows, and the empty rest after the last \n
    EXPECT_EQ(lines[0], "Амплитудная характеристика: ограничитель уровня, порог -10 дБ; синус");
    EXPECT_TRUE(lines[1].startsWith("Уровень генератора, дБ"));
    EXPECT_EQ(lines[2].simplified(), "0 -7.5 -9 0.3268");
    EXPECT_EQ(lines[3].simplified(), "-8 -9.5 -11 0.2596");
    EXPECT_EQ(lines[4].simplified(), "-30 -30 -36 0.0245");
    EXPECT_TRUE(lines[5].isEmpty());
}

TEST_F(CharacteristicTest, SvgIsWellFormedWithRussianAxesAndTheCurve) {
    BenchSettings settings;
    settings.device = model::dkExpander;
    // -99 to -51 dB give -396 to -204 dB, which the readout shows as "-inf": left out.
    const Characteristic c = BuildCharacteristic(settings, LevelSweep(0, -99, 1));
    QXmlStreamReader xml(CharacteristicSvg(c));
    QStringList texts;
    int curvePoints = -1;
    bool rootIsSvg = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("svg")) {
            rootIsSvg = xml.attributes().value("width") == QLatin1String("800");
        } else if (xml.name() == QLatin1String("text")) {
            texts << xml.readElementText();
        } else if (xml.name() == QLatin1String("polyline") &&
                   xml.attributes().value("stroke-width") == QLatin1String("2.00")) {
            curvePoints = int(xml.attributes().value("points").split(' ').size());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(rootIsSvg);
    EXPECT_TRUE(texts.contains(InputAxisLabel()));
    EXPECT_TRUE(texts.contains(OutputAxisLabel()));
    EXPECT_TRUE(texts.contains("Амплитудная характеристика: расширитель (экспандер); синус"));
    EXPECT_EQ(InputAxisLabel(), "Уровень на входе, дБ");
    EXPECT_EQ(OutputAxisLabel(), "Уровень на выходе, дБ");
    EXPECT_EQ(curvePoints, 50);  // 0 to -49 dB: -196 dB and above
}

TEST_F(CharacteristicTest, PngIsThePlotWithTextAndCurve) {
    BenchSettings settings;
    settings.device = model::dkLimiter;
    const Characteristic c = BuildCharacteristic(settings, LevelSweep(-20, 20, 1));
    const QImage image = QImage::fromData(CharacteristicPng(c), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 560));
    int curve = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            curve += px == QColor(31, 78, 156);
            // The vertical axis label lies left of the numbers, x < 45.
            ink += x < 45 && px.lightness() < 100;
        }
    }
    EXPECT_GT(curve, 400);
    EXPECT_GT(ink, 100);
    if (HasFailure()) {
        Save(image, "characteristic_plot");
    }
}

TEST_F(CharacteristicTest, PictureFormatFollowsTheFileName) {
    const QVector<PictureFormat> all = {PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf};
    EXPECT_EQ(PictureFormatOf("--plot", "a.png", all), PictureFormat::Png);
    EXPECT_EQ(PictureFormatOf("--plot", "dir/A.PNG", all), PictureFormat::Png);
    EXPECT_EQ(PictureFormatOf("--plot", "a.svg", all), PictureFormat::Svg);
    EXPECT_EQ(PictureFormatOf("--plot", "a.Pdf", all), PictureFormat::Pdf);
    EXPECT_THROW(PictureFormatOf("--plot", "a.jpg", all), UsageError);
    EXPECT_THROW(PictureFormatOf("--plot", "png", all), UsageError);
    EXPECT_THROW(PictureFormatOf("--output", "a.svg", {PictureFormat::Png}), UsageError);
}

// The curves and the dashed lines of an SVG plot, as points in the picture's units.
struct SvgLines {
    std::vector<std::vector<QPointF>> curves;  // the solid polylines of width 2
    std::vector<std::pair<QPointF, QPointF>> dashed;
};

SvgLines ReadSvgLines(const QByteArray& svg) {
    SvgLines lines;
    QXmlStreamReader xml(svg);
    auto number = [&](const char* name) { return xml.attributes().value(name).toDouble(); };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const bool dashed = xml.attributes().hasAttribute("stroke-dasharray");
        if (xml.name() == QLatin1String("polyline") && !dashed &&
            xml.attributes().value("stroke-width") == QLatin1String("2.00")) {
            std::vector<QPointF> points;
            for (const auto& pair : xml.attributes().value("points").split(' ')) {
                const auto xy = pair.split(',');
                points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            }
            lines.curves.push_back(points);
        } else if (xml.name() == QLatin1String("line") && dashed) {
            lines.dashed.push_back(
                {QPointF(number("x1"), number("y1")), QPointF(number("x2"), number("y2"))});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return lines;
}

// Rise over run on the page, rows counting down.
double Slope(QPointF a, QPointF b) {
    return -(b.y() - a.y()) / (b.x() - a.x());
}

struct SlopeCase {
    const char* name;
    model::DeviceKind device;
    std::int32_t from, to;
    double slope;  // the characteristic's dB per dB over the range
};

TEST_F(CharacteristicTest, EqualScalesShowEachSlopeAsItIs) {
    // Compressor 1:4, expander 4:1, the plain channel 1:1, the limiter 1:4 above its
    // threshold: on the page as in dB, since a dB is as long across as up.
    const SlopeCase cases[] = {
        {"compressor", model::dkCompressor, 0, -40, 0.25},
        {"expander", model::dkExpander, 0, -20, 4.0},
        {"plain_channel", model::dkOff, 0, -40, 1.0},
        {"limiter_above_threshold", model::dkLimiter, -10, 20, 0.25},
        {"limiter_below_threshold", model::dkLimiter, -20, -10, 1.0},
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSettings settings;
        settings.device = c.device;
        settings.threshold = -10;
        const SvgLines lines = ReadSvgLines(
            CharacteristicSvg(BuildCharacteristic(settings, LevelSweep(c.from, c.to, 1))));
        ASSERT_EQ(lines.curves.size(), 1u);
        const std::vector<QPointF>& curve = lines.curves.front();
        EXPECT_NEAR(Slope(curve.front(), curve.back()), c.slope, 0.01 * c.slope);
        // The 1:1 line is there with a slope of one whatever the curve's.
        bool unity = false;
        for (const auto& [a, b] : lines.dashed) {
            unity = unity || std::fabs(Slope(a, b) - 1.0) < 0.01;
        }
        EXPECT_TRUE(unity);
    }
}

TEST_F(CharacteristicTest, ThresholdLineAndSeveralDevicesWithALegend) {
    BenchSettings settings;
    settings.threshold = -10;
    std::vector<Characteristic> curves;
    for (const model::DeviceKind device : {model::dkLimiter, model::dkCompressor}) {
        settings.device = device;
        curves.push_back(BuildCharacteristic(settings, LevelSweep(-20, 20, 1)));
    }
    const QByteArray svg = CharacteristicPlot(curves, PictureFormat::Svg);
    const SvgLines lines = ReadSvgLines(svg);
    EXPECT_EQ(lines.curves.size(), 2u);
    // The threshold: a dashed vertical line through the limiter's knee, at -10 dB on the
    // input axis, where the limiter's curve turns.
    const std::vector<QPointF>& limiter = lines.curves.front();
    const QPointF knee = limiter[10];  // -20 + 10 = -10 dB
    bool vertical = false;
    for (const auto& [a, b] : lines.dashed) {
        vertical =
            vertical || (std::fabs(a.x() - b.x()) < 0.01 && std::fabs(a.x() - knee.x()) < 0.01);
    }
    EXPECT_TRUE(vertical);
    for (const char* label : {"ограничитель уровня, порог -10 дБ", "сжиматель (компрессор)",
                              "1:1 — выход равен входу", "порог -10 дБ"}) {
        EXPECT_TRUE(QString::fromUtf8(svg).contains(QString::fromUtf8(label))) << label;
    }
}

TEST_F(CharacteristicTest, PdfAndSizedPngComeFromTheSameDrawing) {
    BenchSettings settings;
    settings.device = model::dkLimiter;
    const std::vector<Characteristic> curves = {
        BuildCharacteristic(settings, LevelSweep(-20, 20, 1))};
    const QByteArray pdf = CharacteristicPlot(curves, PictureFormat::Pdf);
    EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(8).toStdString();
    const QImage big =
        QImage::fromData(CharacteristicPlot(curves, PictureFormat::Png, QSize(1600, 1120)), "PNG");
    EXPECT_EQ(big.size(), QSize(1600, 1120));
}

}  // namespace
}  // namespace vetrel::lab::testing
