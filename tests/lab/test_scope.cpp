// SPDX-License-Identifier: GPL-3.0-or-later
// The oscillogram: pixel for pixel the main window's screen after the same ticks.
#include <QDir>
#include <QFile>

#include "lab/common/png.h"
#include "lab/figures/annotated_screen.h"
#include "lab/measurements/scope.h"
#include "platform/color.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

struct ScopeCase {
    const char* name;
    BenchSettings settings;
    int redraws;
    // Points of the worked examples that must be lit: (column, row).
    std::vector<std::pair<int, int>> lit;
};

BenchSettings With(model::DeviceKind device, model::SignalMode signal, std::int32_t level,
                   std::int32_t threshold = 0, bool noise = false, int timeBase = 3,
                   int sensitivity = 2) {
    BenchSettings s;
    s.device = device;
    s.signal = signal;
    s.level = level;
    s.threshold = threshold;
    s.noise = noise;
    s.timeBasePosition = timeBase;
    s.sensitivityPosition = sensitivity;
    return s;
}

const ScopeCase kCases[] = {
    {"start_state",
     BenchSettings{},
     1,
     {{0, 96}, {1, 77}, {2, 63}, {3, 59}, {4, 67}, {5, 83}, {6, 103}, {7, 122}, {8, 132}}},
    {"peak_clipper",
     With(model::dkPeakClipper, model::smSine, 0, -10),
     1,
     {{1, 84}, {2, 84}, {3, 84}, {4, 84}, {5, 84}, {6, 103}, {7, 108}, {8, 108}}},
    {"compressor_pulse_first",
     With(model::dkCompressor, model::smRadioPulse, 0),
     1,
     {{1, 77}, {2, 32}, {91, 89}, {181, 91}}},
    {"compressor_pulse_third", With(model::dkCompressor, model::smRadioPulse, 0), 3, {}},
    {"plain_channel_noise",
     With(model::dkOff, model::smSine, -20, 0, true),
     1,
     {{1, 124}, {2, 121}, {3, 70}, {4, 111}, {5, 108}}},
    {"compander_noise_fifth", With(model::dkCompander, model::smOff, 0, 0, true, 5, 1), 5, {}},
    {"limiter_pulse_slow", With(model::dkLimiter, model::smRadioPulse, 12, -6, false, 5, 3), 4, {}},
    {"expander_far_off", With(model::dkExpander, model::smRadioPulse, 40, 0, false, 2, 1), 2, {}},
};

class ScopeTest : public MainWindowTest {};

TEST_F(ScopeTest, PngIsTheMainWindowsScreenPixelForPixel) {
    for (const ScopeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The real program writes the file.
        QStringList args = {"scope",
                            "--output",
                            "scope.png",
                            "--device",
                            DeviceOptionName(c.settings.device),
                            "--signal",
                            c.settings.signal == model::smSine         ? "sine"
                            : c.settings.signal == model::smRadioPulse ? "pulse"
                                                                       : "off",
                            "--level",
                            QString::number(c.settings.level),
                            "--threshold",
                            QString::number(c.settings.threshold),
                            "--noise",
                            c.settings.noise ? "on" : "off",
                            "--time-base-position",
                            QString::number(c.settings.timeBasePosition),
                            "--sensitivity",
                            QString::number(VoltsPerDivAt(c.settings.sensitivityPosition)),
                            "--redraws",
                            QString::number(c.redraws)};
        const ProgramRun run = RunLabProgram(args, dir_.path());
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QImage png =
            QImage(dir_.filePath("scope.png"), "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(png.size(), QSize(kScreenWidth, kScreenHeight));

        delete form_;
        panel::ResetProgramState();
        form_ = new panel::TForm1;
        form_->Timer1->stop();
        SetPanelAndTick(c.settings, c.redraws);
        const QImage screen = Screen();
        EXPECT_TRUE(png == screen);
        EXPECT_TRUE(RunScope(c.settings, c.redraws).screen == screen);
        for (auto [x, y] : c.lit) {
            EXPECT_EQ(platform::ColorOfPixel(png.pixel(x, y)), platform::clWhite)
                << "(" << x << ", " << y << ")";
        }
        if (HasFailure()) {
            Save(png, QStringLiteral("scope_%1_png").arg(c.name));
            Save(screen, QStringLiteral("scope_%1_screen").arg(c.name));
            return;
        }
    }
}

TEST_F(ScopeTest, PointsAndReadoutsAreThoseOfTheLastRedraw) {
    const ScopeShot start = RunScope(BenchSettings{}, 1);
    ASSERT_EQ(start.points.size(), 271u);
    const int rows[] = {77, 63, 59, 67, 83, 103, 122, 132};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(start.points[i].column, i + 1);
        EXPECT_EQ(start.points[i].row, rows[i]) << i + 1;
    }
    EXPECT_EQ(start.points.back().column, 271);
    EXPECT_EQ(start.points.back().row, 96);
    EXPECT_EQ(start.levelReadout, "0");
    EXPECT_EQ(start.voltageReadout, "0.775");

    // Column c lies at c * 0.5 / (271 / 6) ms; the rows as above; a row stands for its
    // distance from row 96 in divisions of 48 rows, times 1 V per division.
    const QList<QByteArray> csv = PointsCsv(start).split('\n');
    EXPECT_EQ(csv[0], "Столбец,\"Время, мс\",Строка,\"Напряжение, В\"\r");
    const QList<QByteArray> first = csv[1].trimmed().split(',');
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0], "1");
    EXPECT_NEAR(first[1].toDouble(), 3.0 / 271.0, 1e-15);
    EXPECT_EQ(first[2], "77");
    EXPECT_EQ(first[3], "0.3958");                              // 19 / 48 V
    EXPECT_EQ(csv[3].trimmed().split(',').value(3), "0.7708");  // row 59: 37 / 48 V
    EXPECT_EQ(csv[8].trimmed().split(',').value(3), "-0.75");   // row 132: -36 / 48 V
    EXPECT_EQ(csv[271].trimmed(), "271,3,96,0");

    // Rows far off the screen are written whole: the expander at 37 dB and 2 V per division
    // puts column 2 at row -416,895,797.
    const ScopeShot far = RunScope(With(model::dkExpander, model::smSine, 37, 0, false, 3, 3), 1);
    const QList<QByteArray> farCsv = PointsCsv(far).split('\n');
    EXPECT_TRUE(farCsv[2].trimmed().startsWith("2,")) << farCsv[2].toStdString();
    EXPECT_TRUE(farCsv[2].trimmed().endsWith(",-416895797,17370662.2083"))
        << farCsv[2].toStdString();  // (96 + 416895797) / 48 x 2 V

    // The compressor at 10 dB shows 2,5 dB and 1,0335 V, here with the point; the noise draws
    // of the plain channel go on from redraw to redraw, so the second differs from the first.
    BenchSettings compressor;
    compressor.device = model::dkCompressor;
    compressor.level = 10;
    const ScopeShot k = RunScope(compressor, 1);
    EXPECT_EQ(k.levelReadout, "2.5");
    EXPECT_EQ(k.voltageReadout, "1.0335");
    BenchSettings noisy;
    noisy.noise = true;
    noisy.level = -20;
    const ScopeShot once = RunScope(noisy, 1);
    const ScopeShot twice = RunScope(noisy, 2);
    EXPECT_EQ(once.points[0].row, 124);
    EXPECT_NE(once.screen, twice.screen);
    EXPECT_EQ(twice.screen, RunScope(noisy, 2).screen);  // the same history, the same noise
}

}  // namespace
}  // namespace vetrel::lab::testing

namespace vetrel::lab::testing {
namespace {

TEST_F(LabTest, TheFiguresScreenIsTheBenchsScreenAsVectors) {
    // The compressor's settling trace at the radio pulse: drawn as vectors at the screen's own
    // size, the picture has the bench's colour where the bench has it and the trace where the
    // bench's points are.
    BenchSettings s;
    s.device = model::dkCompressor;
    s.signal = model::smRadioPulse;
    const ScopeShot shot = RunScope(s, 2);
    const QImage vector = RenderImage(QSize(kScreenWidth, kScreenHeight), 1, [&](Painter& p) {
        DrawScreen(p, QRectF(0, 0, kScreenWidth, kScreenHeight), shot);
    });
    ASSERT_EQ(vector.size(), shot.screen.size());
    const QColor screen = shot.screen.pixelColor(20, 20);  // off the graticule and the trace
    EXPECT_EQ(screen, kScreenColour);
    EXPECT_EQ(vector.pixelColor(20, 20), kScreenColour);
    int lit = 0;
    for (const TracePoint& p : shot.points) {
        if (p.row >= 0 && p.row < kScreenHeight) {
            lit += vector.pixelColor(p.column, p.row).lightness() > 150;
        }
    }
    EXPECT_GT(lit, int(shot.points.size()) * 9 / 10);
    // The dotted graticule: a dark line through column 45, dotted like the bench's pen.
    int dark = 0;
    for (int row = 0; row < kScreenHeight; ++row) {
        dark += vector.pixelColor(45, row).lightness() < screen.lightness() / 2;
    }
    EXPECT_GT(dark, kScreenHeight / 4);
    EXPECT_LT(dark, kScreenHeight * 3 / 4);
}

}  // namespace
}  // namespace vetrel::lab::testing

namespace vetrel::lab::testing {
namespace {

// The PNG writer: every form it writes decodes to the pixels it was given, at every level, the
// same bytes each time, with the picture's density.
TEST(PngEncoding, DecodesToTheSamePixelsInEveryFormItWrites) {
    QImage rgb(37, 11, QImage::Format_RGB32);
    QImage argb(37, 11, QImage::Format_ARGB32);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 37; ++x) {
            // Runs of one colour and single changes, as the pictures have them.
            const int v = (x / 5) * 37 + (x * y) % 7;
            rgb.setPixel(x, y, qRgb(v % 256, (v * 3) % 256, 255 - v % 256));
            argb.setPixel(x, y, qRgba(v % 256, 40, y * 20, (x * 7) % 256));
        }
    }
    rgb.setDotsPerMeterX(11811);  // 300 dpi
    rgb.setDotsPerMeterY(11811);
    QImage opaque(9, 4, QImage::Format_Indexed8);
    opaque.setColorTable({qRgb(0x36, 0x52, 0x30), qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QImage translucent(9, 4, QImage::Format_Indexed8);
    translucent.setColorTable({qRgba(10, 20, 30, 0), qRgba(200, 100, 50, 128), qRgb(1, 2, 3)});
    for (QImage* indexed : {&opaque, &translucent}) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 9; ++x) {
                indexed->setPixel(x, y, (x + y * y) % 3);
            }
        }
    }
    const struct {
        const char* name;
        const QImage& image;
    } cases[] = {{"rgb", rgb}, {"argb", argb}, {"palette", opaque}, {"palette_alpha", translucent}};
    for (const auto& c : cases) {
        for (const int quality : {-1, 0, 70, 100}) {
            const QByteArray png = EncodePng(c.image, quality);
            EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << c.name;
            EXPECT_EQ(png, EncodePng(c.image, quality)) << c.name << " " << quality;
            const QImage decoded = QImage::fromData(png, "PNG");
            ASSERT_FALSE(decoded.isNull()) << c.name << " " << quality;
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32),
                      c.image.convertToFormat(QImage::Format_ARGB32))
                << c.name << " " << quality;
            EXPECT_EQ(decoded.dotsPerMeterX(), c.image.dotsPerMeterX()) << c.name;
        }
    }
}

}  // namespace
}  // namespace vetrel::lab::testing
