// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/about1.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "platform/modal.h"
#include "platform/stored_layout.h"
#include "platform/window_frame.h"
#include "ui_about1.h"

namespace {
// The loudspeaker icon: 32 x 32 pixels in the 16-colour palette, transparent outside the drawing.
#include "reference/loudspeaker_icon.xpm"
}  // namespace

namespace vetrel::reference {

namespace {

// A decimal count at `text`, moving past it and the blanks after it; -1 if none is there.
int ReadCount(const char*& text) {
    int value = -1;
    while (*text >= '0' && *text <= '9') {
        const int digit = *text - '0';
        value = value < 0 ? digit : value * 10 + digit;
        if (value > 4096) {
            return -1;
        }
        ++text;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The colour a colour line gives its character ("c #RRGGBB" or "c None", after the character
// and a blank), premultiplied; false for any other form.
bool ReadColour(const char* text, std::uint32_t& colour) {
    if (text[0] != 'c' || text[1] != ' ') {
        return false;
    }
    text += 2;
    if (std::string_view(text) == "None") {
        colour = 0;
        return true;
    }
    if (text[0] != '#') {
        return false;
    }
    std::uint32_t rgb = 0;
    for (int i = 1; i <= 6; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            return false;
        }
        rgb = rgb << 4 | std::uint32_t(digit);
    }
    if (text[7] != '\0') {
        return false;
    }
    colour = 0xFF000000u | rgb;
    return true;
}

}  // namespace

QImage ReadPlainXpm(const char* const* xpm, int lines) {
    if (xpm == nullptr || lines < 1 || xpm[0] == nullptr) {
        return QImage();
    }
    const char* values = xpm[0];
    const int width = ReadCount(values);
    const int height = ReadCount(values);
    const int colours = ReadCount(values);
    const int charsPerPixel = ReadCount(values);
    if (width <= 0 || height <= 0 || colours <= 0 || colours > 256 || charsPerPixel != 1 ||
        *values != '\0' || lines != 1 + colours + height) {
        return QImage();
    }
    // The colour of every character; a character no colour line names has none.
    std::array<std::uint32_t, 256> table{};
    std::array<bool, 256> named{};
    for (int i = 1; i <= colours; ++i) {
        const char* line = xpm[i];
        std::uint32_t colour = 0;
        if (line == nullptr || line[0] == '\0' || line[1] != ' ' || !ReadColour(line + 2, colour)) {
            return QImage();
        }
        const auto key = static_cast<unsigned char>(line[0]);
        table[key] = colour;
        named[key] = true;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        if (row == nullptr) {
            return QImage();
        }
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto key = static_cast<unsigned char>(row[x]);
            if (key == '\0' || !named[key]) {
                return QImage();
            }
            to[x] = table[key];
        }
        if (row[width] != '\0') {
            return QImage();
        }
    }
    return image;
}

QPoint OwnerFormCenter(const QRect& ownerOuter, const QSize& outer) {
    // C++ integer division truncates toward zero, as the placement rule requires.
    const int left = ownerOuter.left() + (ownerOuter.width() - outer.width()) / 2;
    const int top = ownerOuter.top() + (ownerOuter.height() - outer.height()) / 2;
    return QPoint(std::max(left, 0), std::max(top, 0));
}

TAboutBox::TAboutBox(QWidget* mainWindow)
    : ui_(std::make_unique<Ui::TAboutBox>()), mainWindow_(mainWindow) {
    platform::LayoutFontSizes fontSizes(this);
    ui_->setupUi(this);
    fontSizes.Apply();
    // Dialog border: fixed size, a title bar with the close box alone (no minimise, maximise or
    // context help button).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowModality(Qt::ApplicationModal);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    const QImage icon = ReadPlainXpm(loudspeaker_icon_xpm, int(std::size(loudspeaker_icon_xpm)));
    ui_->Image1->setPixmap(icon.isNull() ? QPixmap(loudspeaker_icon_xpm)
                                         : QPixmap::fromImage(icon));
}

TAboutBox::~TAboutBox() = default;

bool TAboutBox::event(QEvent* event) {
    // The labels that follow their texts take their sizes when the box is first polished: Qt
    // polishes a window before it first shows, or when it is first asked for a size. Measuring
    // the texts loads their fonts, which the program would otherwise load at start-up for a box
    // the user may never open. Qt also asks every new widget to be polished in the event loop's
    // first pass, before the main window's first frame; the box, hidden, lets that pass.
    if (event->type() == QEvent::PolishRequest && !testAttribute(Qt::WA_WState_Polished)) {
        return true;
    }
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Polish && !labelsFitted_) {
        labelsFitted_ = true;
        platform::ApplyAutoSize(this);
    }
    return handled;
}

int TAboutBox::ShowModal() {
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    if (!placed_) {
        PlaceOverMainWindow();
        placed_ = true;
    }
    platform::MakeDialogOf(this, mainWindow_);
    // Activates the window that was active before once the box has closed.
    return platform::RunModalBox(this, [previouslyActive](int) {
        if (previouslyActive != nullptr && previouslyActive->isVisible()) {
            previouslyActive->activateWindow();
        }
    });
}

void TAboutBox::reject() {
    done(mrCancel);
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The box cannot be minimised while it is open: the window manager would take it out of
    // sight, and with it the main window it belongs to, leaving the program blocked with nothing
    // to answer. Restored once the state change has been handled; the main window comes back
    // with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && isVisible()) {
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                    raise();
                    activateWindow();
                }
            },
            Qt::QueuedConnection);
    }
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::PlaceOverMainWindow() {
    if (mainWindow_ == nullptr) {
        move(kDesignedLeft, kDesignedTop);
        return;
    }
    // By both windows' outer sizes: the main window is framed already, the box's own frame is
    // asked for before it first appears.
    platform::ArrangeByFrame(this, [this](const QMargins& frame) {
        const QSize outer = size().grownBy(frame);
        const QRect owner = mainWindow_ != nullptr ? mainWindow_->frameGeometry() : QRect();
        return QRect(OwnerFormCenter(owner, outer), outer);
    });
}

}  // namespace vetrel::reference
