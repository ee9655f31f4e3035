// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "platform/controls.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "tests/reference/window_flags.h"

using vetrel::reference::ExpectOnlyACloseBox;
using vetrel::reference::OwnerFormCenter;
using vetrel::reference::ReadPlainXpm;
using vetrel::reference::TAboutBox;
using vetrel::reference::TForm2;

namespace {

#include "reference/loudspeaker_icon.xpm"

// Lines that `text` takes when wrapped at word boundaries within `width` in `font`.
int WrappedLines(const QString& text, const QFont& font, int width) {
    // Only the word-wrap mode is set on the option. A single word wider than `width` is therefore
    // not broken; it stays on a line of its own and counts as one.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // createLine() returns an invalid line once the text is used up, which ends the loop. The
    // width must be set before the next createLine(), because it decides how much text this line
    // takes and so where the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// The size is set in pixels rather than points, so the measured widths do not depend on the
// screen's dpi.
QFont PixelFont(const char* family, int pixels, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Finds a descendant of `box` by type and object name. A missing control is recorded as a
// non-fatal failure and null is returned, so callers that go on to use the pointer assert on it
// first. With T = QWidget the name alone decides.
template <class T>
T* Control(QWidget& box, const char* name) {
    T* control = box.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Runs box.ShowModal() while `driver` runs inside the modal loop, once the box is active.
// The driver must end the loop; a watchdog ends it with -1 ten seconds after the driver has
// run, so that a failing test cannot hang.
int RunModal(TAboutBox& box, const std::function<void()>& driver) {
    // The timer is local to this function, so it is gone once ShowModal() has returned and cannot
    // fire into a later showing. It ends the loop when an ASSERT fails inside a driver: the ASSERT
    // leaves just the driver's lambda, the box.accept() after it is skipped, and nothing else
    // would close the box.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &box, [&box] {
        ADD_FAILURE() << "the modal loop did not end";
        box.done(-1);
    });
    // The zero timer is queued before ShowModal() and fires when an event loop runs, that is,
    // inside the modal loop. Capturing by reference works because this function stays blocked in
    // ShowModal() meanwhile. The watchdog starts after the driver, so the driver's own waits do
    // not use up its time.
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box)) << "the box is activated";
        driver();
        watchdog.start(10000);
    });
    return box.ShowModal();
}

// A shown and active window with one button that counts its clicks. It serves as the box's owner:
// its frame is what the box is centred over, and its button shows whether input gets through. The
// click handler captures `this`, so an object of this type must stay where it was constructed.
struct MainWindowStandIn {
    MainWindowStandIn() {
        window.setObjectName(QStringLiteral("main window stand-in"));
        // setGeometry() sets the area inside the frame. The width of 769 is used again in the
        // placement test, which subtracts it from the outer width to get the width of the borders.
        window.setGeometry(100, 80, 769, 330);
        button = new QPushButton(QStringLiteral("Пуск"), &window);
        button->setGeometry(10, 10, 80, 25);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QPushButton* button = nullptr;
    int clicks = 0;
};

// Clicks through the window system, so that modality applies as for a real click.
void ClickThroughWindowSystem(QWidget* widget, QPoint pos) {
    // The click goes to the QWindow, so its position must be in the top-level window's
    // coordinates. windowHandle() is null until the native window exists, so the widget's window
    // must have been shown before.
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// The order of the members matters: `main` is constructed first because the box takes a pointer to
// its window, and it is destroyed last. GoogleTest makes a new fixture for each test, so every
// test starts with a box that has not been shown yet.
class AboutBox : public ::testing::Test {
protected:
    MainWindowStandIn main;
    TAboutBox box{&main.window};
};

// What one control of the box should look like. The order of the rows counts too, since the layout
// test compares row i with the i-th child widget.
struct ControlRow {
    const char* name;
    QRect geometry;
    const char* family;  // nullptr: the window's font
    // The font's pixel size, not a measure of the control.
    int pixels;
    bool bold;
};

// Label2 and Label5 take the size of their texts; their rows give where they were laid out.
const ControlRow kControls[] = {
    {"Bevel1", {8, 8, 265, 217}, nullptr, 11, false},
    {"Image1", {16, 124, 33, 33}, nullptr, 11, false},
    {"Label1", {16, 16, 241, 17}, "Arial", 16, true},
    {"Label2", {16, 40, 249, 54}, "Arial", 15, true},
    {"Label3", {56, 128, 145, 33}, nullptr, 11, false},
    {"Label4", {16, 96, 137, 16}, "MS Sans Serif", 13, false},
    {"Label5", {72, 208, 129, 13}, nullptr, 11, false},
    {"Label6", {88, 184, 89, 17}, "Arial", 16, true},
    {"OKButton", {88, 232, 89, 25}, nullptr, 11, false},
};

// The size Label2 takes: wrapped within the 249 pixels it was laid out with, as wide as its
// widest line and as high as its lines.
QSize FittedWrapped(const QLabel& label) {
    // The width of 249 is what makes the text wrap; the height of 1000 merely leaves room for the
    // lines. The returned size is that of the text, so it can be narrower than 249.
    return QFontMetrics(label.font())
        .boundingRect(QRect(0, 0, 249, 1000), Qt::TextWordWrap, label.text())
        .size();
}

// The size Label5 takes: its one line.
QSize FittedLine(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    return QSize(metrics.horizontalAdvance(label.text()), metrics.height());
}

TEST_F(AboutBox, ControlsAreLaidOutInStackingOrderWithTheirFonts) {
    // As the box shows them: the labels that follow their texts take their sizes when the box is
    // first polished, as it is before it first appears.
    box.ensurePolished();
    // children() lists the widgets from the bottom of the stack to the top. Children that are not
    // widgets are left out, while a widget without a name still counts and would upset the
    // comparison.
    std::vector<QString> order;
    for (QObject* child : box.children()) {
        if (child->isWidgetType()) {
            order.push_back(child->objectName());
        }
    }
    // This must be fatal, because the loop below indexes `order` by the rows of the table.
    ASSERT_EQ(order.size(), std::size(kControls));
    const QFont windowFont = box.font();
    EXPECT_EQ(windowFont.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(windowFont.pixelSize(), 11);
    EXPECT_FALSE(windowFont.bold());

    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ControlRow& row = kControls[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(order[i], QString::fromLatin1(row.name)) << "stacking order";
        auto* control = Control<QWidget>(box, row.name);
        ASSERT_NE(control, nullptr);
        const QRect g = control->geometry();
        EXPECT_EQ(g.topLeft(), row.geometry.topLeft());
        const QString name = QString::fromLatin1(row.name);
        if (name == QLatin1String("Label2")) {
            // Wrapped within 249, then as wide as its widest line and three lines high.
            EXPECT_LE(g.width(), 249);
            // The lower bound is 249 * 2 / 3 = 166 pixels. It catches a label that was wrapped far
            // more narrowly than laid out, which the upper bound alone would let pass.
            EXPECT_GT(g.width(), 249 * 2 / 3);
            EXPECT_EQ(g.size(), FittedWrapped(*static_cast<QLabel*>(control)));
        } else if (name == QLatin1String("Label5")) {
            EXPECT_EQ(g.size(), FittedLine(*static_cast<QLabel*>(control)));
        } else {
            EXPECT_EQ(g.size(), row.geometry.size());
        }
        const QFont font = control->font();
        EXPECT_EQ(font.family(),
                  row.family ? QString::fromLatin1(row.family) : windowFont.family());
        EXPECT_EQ(font.pixelSize(), row.pixels);
        EXPECT_EQ(font.bold(), row.bold);
        const bool isLabel = name.startsWith(QLatin1String("Label"));
        if (isLabel) {
            EXPECT_TRUE(control->autoFillBackground()) << "labels are opaque";
            EXPECT_EQ(control->backgroundRole(), QPalette::Window);
        }
        // Two conditions are compared with each other, so the check works both ways: OKButton must
        // accept the focus and every other control must refuse it.
        EXPECT_EQ(control->focusPolicy() != Qt::NoFocus, name == QLatin1String("OKButton"))
            << "only the button takes the focus";
    }
    auto* bevel = Control<vetrel::platform::TBevel>(box, "Bevel1");
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->shape(), vetrel::platform::TBevel::frame);
    auto* label6 = Control<QLabel>(box, "Label6");
    ASSERT_NE(label6, nullptr);
    EXPECT_TRUE(label6->alignment().testFlag(Qt::AlignHCenter));
}

TEST_F(AboutBox, LabelsFollowTheirTextsWhenTheBoxFirstAppears) {
    auto* subject = Control<QLabel>(box, "Label2");
    auto* place = Control<QLabel>(box, "Label5");
    ASSERT_NE(subject, nullptr);
    ASSERT_NE(place, nullptr);
    // The geometries are read inside the modal loop, while the box is on screen. Unlike the layout
    // test, this one does not call ensurePolished(), so the showing itself has to bring about the
    // fitting.
    QRect shownSubject;
    QRect shownPlace;
    EXPECT_EQ(RunModal(box,
                       [&] {
                           shownSubject = subject->geometry();
                           shownPlace = place->geometry();
                           box.accept();
                       }),
              TAboutBox::mrOk);
    EXPECT_EQ(shownSubject, QRect(QPoint(16, 40), FittedWrapped(*subject)));
    EXPECT_EQ(shownPlace, QRect(QPoint(72, 208), FittedLine(*place)));
    // The one line is far narrower than the 129 pixels laid out, so the check sees the fitting.
    EXPECT_LT(shownPlace.width(), 129 * 2 / 3);
}

TEST_F(AboutBox, WindowIsAFixedDialogWithOnlyACloseBox) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_FALSE(box.isVisible()) << "created hidden";
    // The box is given the main window when constructed but does not become its Qt child, so the
    // main window does not delete it.
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_EQ(box.size(), QSize(283, 260));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(box.minimumSize(), QSize(283, 260));
    EXPECT_EQ(box.maximumSize(), QSize(283, 260));
    ExpectOnlyACloseBox(box, Qt::Dialog);
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

TEST_F(AboutBox, TextsHaveTheirRolesAndWrapAsLaidOut) {
    // A missing label gives an empty string besides the failure recorded by Control(), so the
    // checks below fail on their patterns instead of dereferencing null.
    const auto text = [this](const char* name) {
        auto* label = Control<QLabel>(box, name);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("Label1"), QStringLiteral("Vetrel"));
    auto* ok = Control<QPushButton>(box, "OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());

    const QString subject = text("Label2");
    EXPECT_EQ(subject.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 7);
    // One capital, then small letters and blanks up to the end. Ё and ё are named separately
    // because they lie outside the ranges А-Я and а-я in Unicode.
    EXPECT_TRUE(subject.contains(QRegularExpression(QStringLiteral("^[А-ЯЁ][а-яё ]+$"))));
    EXPECT_EQ(WrappedLines(subject, PixelFont("Arial", 15, true), 249), 3);

    // Surname, initials, then the post abbreviated; two lines in the window's font.
    const QString author = text("Label3");
    // The no-break space is listed beside \s because \s matches just ASCII white space unless
    // Unicode properties are switched on.
    EXPECT_TRUE(author.contains(QRegularExpression(
        QStringLiteral("^[А-ЯЁ][а-яё]+ [А-ЯЁ]\\. [А-ЯЁ]\\., [а-яё]+\\.[\\s\\x{a0}][а-яё]+$"))))
        << author.toStdString();
    EXPECT_EQ(WrappedLines(author, box.font(), 145), 2);

    const QString department = text("Label4");
    EXPECT_TRUE(department.contains(QRegularExpression(QStringLiteral("^Кафедра \\S+$"))));
    // Label4 keeps its laid-out width of 137 pixels instead of following its text, so a longer
    // text would be cut off.
    EXPECT_LE(QFontMetrics(Control<QLabel>(box, "Label4")->font()).horizontalAdvance(department),
              137);

    EXPECT_TRUE(text("Label5").contains(
        QRegularExpression(QStringLiteral("^г\\. [А-ЯЁ][а-яё-]+,  \\d{4}$"))))
        << "town, a comma, two blanks and the year";

    const QString organisation = text("Label6");
    EXPECT_FALSE(organisation.trimmed().isEmpty());
    EXPECT_EQ(WrappedLines(organisation, PixelFont("Arial", 16, true), 89), 1);
}

TEST_F(AboutBox, IconIsALoudspeakerIn16ColoursShownFromTheTopLeft) {
    auto* image = Control<QLabel>(box, "Image1");
    ASSERT_NE(image, nullptr);
    // ARGB32 is not premultiplied, so pixels can be compared directly with 0xAARRGGBB constants.
    const QImage icon = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32));

    const std::set<QRgb> palette16 = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                      0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                                      0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                      0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    // Collects the colours of the drawn pixels. Comparing the whole set with `shades` below fails
    // both when a further colour turns up and when one of the four is missing.
    std::set<QRgb> used;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) == 0) {
                continue;
            }
            EXPECT_EQ(palette16.count(p), 1u) << "pixel " << x << "," << y << " " << std::hex << p;
            used.insert(p);
        }
    }
    const std::set<QRgb> shades = {0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080};
    EXPECT_EQ(used, shades) << "black outline, white, light and dark grey";
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << "transparent outside the drawing";
    }

    // Shown at its own size from the control's top-left corner: every drawn pixel in place.
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(33, 33));
    int mismatches = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Transparent pixels are skipped, since the grab shows the label's background there.
            // The label is 33 pixels wide and high and the icon 32, so a picture stretched to fill
            // the label would show up as mismatches.
            if (qAlpha(icon.pixel(x, y)) != 0 && shown.pixel(x, y) != icon.pixel(x, y)) {
                ++mismatches;
            }
        }
    }
    if (mismatches != 0) {
        shown.save(QStringLiteral("about_icon_actual.png"));
    }
    EXPECT_EQ(mismatches, 0) << "see about_icon_actual.png";
}

// The box's own XPM reading gives what Qt's XPM reader gives, pixel for pixel, and the box shows
// that picture.
TEST_F(AboutBox, IconReadsAsQtReadsItsXpm) {
    // Both images are brought to the same format because QImage's comparison also takes the format
    // into account.
    const QImage byQt =
        QImage(loudspeaker_icon_xpm).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage read = ReadPlainXpm(loudspeaker_icon_xpm, int(std::size(loudspeaker_icon_xpm)));
    ASSERT_EQ(read.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(read.size(), QSize(32, 32));
    EXPECT_EQ(read, byQt);
    EXPECT_EQ(read.pixel(0, 0), 0u) << "None is transparent";
    EXPECT_EQ(read.pixel(20, 3), 0xFF000000u) << "the outline's tip";

    auto* image = Control<QLabel>(box, "Image1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), byQt);
}

TEST(PlainXpm, ReadsOnlyTheKindItKnows) {
    // `lines` holds the strings of an XPM: the values (width, height, number of colours,
    // characters a pixel), then the colours, then the rows of pixels. "2 2 2 1" thus announces two
    // colour strings and two rows of two characters. `read` tells whether an image or a null one
    // is expected.
    struct Row {
        const char* name;
        std::vector<const char*> lines;
        bool read;
    };
    const Row rows[] = {
        {"two colours, None and lower-case hex",
         {"2 2 2 1", "  c None", "x c #00ff80", "x ", " x"},
         true},
        {"two characters a pixel", {"1 1 1 2", "ab c #000000", "ab"}, false},
        {"a colour by name", {"1 1 1 1", "x c red", "x"}, false},
        {"a short colour", {"1 1 1 1", "x c #FFF", "x"}, false},
        {"a key other than c", {"1 1 1 1", "x m #000000", "x"}, false},
        {"a pixel no colour names", {"2 1 1 1", "x c #000000", "xy"}, false},
        {"a row too short", {"2 1 1 1", "x c #000000", "x"}, false},
        {"a row too long", {"1 1 1 1", "x c #000000", "xx"}, false},
        {"a row missing", {"1 2 1 1", "x c #000000", "x"}, false},
        {"a hotspot in the values", {"1 1 1 1 0 0", "x c #000000", "x"}, false},
        {"no values", {"", "x c #000000", "x"}, false},
        {"more than 256 colours", {"1 1 257 1"}, false},
    };
    for (const Row& row : rows) {
        const QImage image = ReadPlainXpm(row.lines.data(), int(row.lines.size()));
        EXPECT_EQ(!image.isNull(), row.read) << row.name;
    }
    // The pixel checks rest on the first row of the table, so the readable picture must stay
    // there. Its rows "x " and " x" put the colour on the diagonal and leave the other two pixels
    // transparent.
    const std::vector<const char*> two = rows[0].lines;
    const QImage image = ReadPlainXpm(two.data(), int(two.size()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), 0xFF00FF80u);
    EXPECT_EQ(image.pixel(1, 0), 0u);
    EXPECT_EQ(image.pixel(0, 1), 0u);
    EXPECT_EQ(image.pixel(1, 1), 0xFF00FF80u);
    EXPECT_EQ(image, QImage(two.data()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(ReadPlainXpm(nullptr, 3).isNull());
}

TEST(AboutBoxPlacement, CentresOverTheOwnerByTheFormula) {
    struct Row {
        const char* name;
        QRect owner;
        QSize box;
        QPoint expected;
    };
    // In the first row x is 100 + (777 - 289) / 2 = 344 and y is 80 + (377 - 289) / 2 = 124. In
    // the fourth, (200 - 289) / 2 truncates from -44.5 to -44, which gives x = 6; rounding down
    // would give 5. There y would be 60 - 94 = -34 and becomes 0.
    const Row rows[] = {
        {"even differences", {100, 80, 777, 377}, {289, 289}, {344, 124}},
        {"owner at the origin", {0, 0, 289, 289}, {289, 289}, {0, 0}},
        {"odd differences truncate", {10, 20, 300, 201}, {100, 100}, {110, 70}},
        {"box wider: halves truncate toward zero", {50, 60, 200, 100}, {289, 289}, {6, 0}},
        {"negative results become 0", {-300, -100, 200, 100}, {289, 289}, {0, 0}},
        {"owner partly off the left", {-100, 300, 777, 377}, {289, 289}, {144, 344}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OwnerFormCenter(row.owner, row.box), row.expected) << row.name;
    }
}

TEST_F(AboutBox, FirstShowingIsCentredLaterOnesStayWhereLeft) {
    const QRect mainOuter = main.window.frameGeometry();
    QRect seen;
    EXPECT_EQ(RunModal(box,
                       [&] {
                           seen = box.frameGeometry();
                           // Moves the box away from the centre, so that the second showing can
                           // tell a kept position from a newly computed one. The window system may
                           // apply a move later, hence the wait before the box is closed.
                           box.move(20, 30);
                           ASSERT_TRUE(QTest::qWaitFor(
                               [&] { return box.frameGeometry().topLeft() == QPoint(20, 30); }));
                           box.accept();
                       }),
              TAboutBox::mrOk);
    EXPECT_EQ(seen.topLeft(), OwnerFormCenter(mainOuter, seen.size()));
    // The outer width of the main window less 769 is the width of both side borders. With borders
    // of 8 pixels together, the box would have to be 283 + 8 = 291 wide.
    EXPECT_EQ(seen.size().width(), 283 + (main.window.frameGeometry().width() - 769))
        << "outer size with the same frame as the main window";

    // With the owner moved, centring again would put the box far from (20, 30), so the last check
    // cannot pass by chance.
    main.window.move(400, 300);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return main.window.frameGeometry().topLeft() == QPoint(400, 300); }));
    EXPECT_EQ(RunModal(box,
                       [&] {
                           seen = box.frameGeometry();
                           box.accept();
                       }),
              TAboutBox::mrOk);
    EXPECT_EQ(seen.topLeft(), QPoint(20, 30));
}

TEST_F(AboutBox, KeysAndTheCloseBoxSetTheModalResult) {
    struct Row {
        const char* name;
        std::function<void(TAboutBox&)> act;
        int expected;
    };
    // Keys go through the window system to the focused control, as a real key press does.
    // A key that ends the modal loop does so inside QTest's own processEvents(); on Windows that
    // nested call takes the loop's wake-up, so a posted event lets the loop see that it ended.
    const auto press = [](Qt::Key key) {
        // The key is captured by value because the returned function is stored in the table and
        // called after press() has returned.
        return [key](TAboutBox& b) {
            QTest::keyClick(b.windowHandle(), key);
            // postEvent() takes ownership of the event, which therefore has to be allocated on the
            // heap.
            QCoreApplication::postEvent(&b, new QEvent(QEvent::User));
        };
    };
    const Row rows[] = {
        {"Enter", press(Qt::Key_Enter), TAboutBox::mrOk},
        {"Return", press(Qt::Key_Return), TAboutBox::mrOk},
        {"Space on the focused button", press(Qt::Key_Space), TAboutBox::mrOk},
        {"click on OK",
         [](TAboutBox& b) {
             QTest::mouseClick(b.findChild<QPushButton*>(QStringLiteral("OKButton")),
                               Qt::LeftButton);
         },
         TAboutBox::mrOk},
        {"close box", [](TAboutBox& b) { b.close(); }, TAboutBox::mrCancel},
    };
    // One box serves all rows, so each showing must set the focus and the result anew. The focus
    // check inside the driver covers the first, and the close box row, coming after several mrOk
    // rows, covers the second.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int result = RunModal(box, [&] {
            EXPECT_EQ(QApplication::focusWidget(), box.findChild<QPushButton*>("OKButton"));
            row.act(box);
        });
        EXPECT_EQ(result, row.expected);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(AboutBox, EscapeLeavesItOpen) {
    bool openAfterEscape = false;
    const int result = RunModal(box, [&] {
        // Escape is sent both through the window system and straight to the box, so neither route
        // may close it. Pending events are handled before the visibility is read, so that a close
        // still under way would be noticed. The box is then accepted, and mrOk shows that Escape
        // left no result behind.
        QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        openAfterEscape = box.isVisible();
        box.accept();
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, TAboutBox::mrOk);
}

TEST_F(AboutBox, OtherWindowsTakeNoInputWhileTicksGoOn) {
    // A second window beside the main one, shown without a modal loop, so that the test covers
    // more than the box's own owner.
    TForm2 instructions;
    instructions.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&instructions));
    auto* memo = instructions.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    const int caret = memo->textCursor().position();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    int ticksWhileOpen = 0;
    const int result = RunModal(box, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &box);
        const int start = ticks;
        // Waits inside the modal loop for three more ticks of the 10 ms timer, which shows that
        // timers outside the box keep being served. If they were not, this would fail and the
        // watchdog would end the loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= start + 3; }));
        ticksWhileOpen = ticks - start;
        ClickThroughWindowSystem(main.button, QPoint(5, 5));
        ClickThroughWindowSystem(memo->viewport(), QPoint(200, 100));
        // Lets any queued mouse events arrive first; otherwise the two checks below could pass
        // merely because the clicks had not been delivered yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(main.clicks, 0) << "the main window took a click";
        EXPECT_EQ(memo->textCursor().position(), caret) << "the instructions took a click";
        box.accept();
    });
    EXPECT_EQ(result, TAboutBox::mrOk);
    EXPECT_GE(ticksWhileOpen, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &instructions; }));

    // The same clicks reach the windows once the box is closed.
    ClickThroughWindowSystem(main.button, QPoint(5, 5));
    // These checks give the earlier ones their meaning: the same positions do hit the button and
    // do move the caret, so it was the modal box that held the clicks back.
    EXPECT_EQ(main.clicks, 1);
    ClickThroughWindowSystem(memo->viewport(), QPoint(200, 100));
    EXPECT_NE(memo->textCursor().position(), caret);
}

}  // namespace
