// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vetrel::platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // What lies under the control shows wherever it paints nothing.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.canvas().setOnChange([this] { pictureChanged(); });
}

TCanvas& TImage::canvas() {
    // Drawing changes the picture itself.
    restorePicture();
    if (!hasPicture_) {
        picture_ = TBitmap(width(), height(), clWhite);
        hasPicture_ = true;
        pictureChanged();
    }
    return picture_.canvas();
}

const TBitmap& TImage::picture() const {
    restorePicture();
    return picture_;
}

QSize TImage::pictureSize() const {
    if (!hasPicture_) {
        return QSize();
    }
    if (!heldAsCutOut_) {
        return picture_.image().size();
    }
    return masks_.empty() ? shown_.size() : masks_.front().pixels.size();
}

void TImage::setTransparent(bool on) {
    if (transparent_ != on) {
        // The cut-out is only the picture of a transparent control.
        restorePicture();
        transparent_ = on;
        pictureChanged();
    }
}

void TImage::pictureChanged() {
    shownStale_ = true;
    enlargedStale_ = true;
    // update() is cheap but still called per drawing; a redraw of the oscilloscope makes hundreds
    // of them, so only the first since the last paint asks for one. If the widget is hidden the
    // request is dropped, and the paint that comes when it is shown clears the flag.
    if (!updatePending_) {
        updatePending_ = true;
        update();
    }
}

int deviceEdge(int u, double s) {
    // The allowance keeps a product that should be an exact half (u * 1.1 = 5.5) from landing
    // just below it.
    return int(std::floor(double(u) * s + 0.5 + 1e-9));
}

namespace {

// The colour of the picture's bottom-left pixel, the transparent one.
std::uint32_t TransparentColour(const QImage& picture) {
    return reinterpret_cast<const std::uint32_t*>(picture.constScanLine(picture.height() - 1))[0];
}

// Hands `run(y, from, to, colour)` each run of one colour of a 32-bit picture, row by row and
// left to right: a drawing's rows are mostly long runs, each then looked at once. Stops, and
// gives false, where `run` gives false.
template <typename Run>
bool ForEachRun(const QImage& picture, Run&& run) {
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < w;) {
            const std::uint32_t colour = row[x];
            int end = x + 1;
            while (end < w && row[end] == colour) {
                ++end;
            }
            if (!run(y, x, end, colour)) {
                return false;
            }
            x = end;
        }
    }
    return true;
}

constexpr qsizetype kDirectColours = 17;  // the transparent entry and 16 colours

// `picture` with its pixels of colour `key` cut out, in 8 bits a pixel: index 0 is transparent
// (alpha 0), the others the picture's colours as they are. A null image where the picture has
// more than 255 other colours. A quarter of the memory of a 32-bit copy (the diagram's 463 x 218
// pixels: 101 kB, not 404 kB), and painted to the same pixels: each colour is fully opaque or
// fully transparent either way.

QImage IndexedCutOut(const QImage& picture, std::uint32_t key) {
    QImage cut(picture.width(), picture.height(), QImage::Format_Indexed8);
    uchar* const bits = cut.bits();
    const qsizetype perLine = cut.bytesPerLine();
    QList<QRgb> colours{0u};
    QHash<std::uint32_t, uchar> indices;
    std::uint32_t last = key;
    uchar lastIndex = 0;
    const bool whole = ForEachRun(picture, [&](int y, int from, int to, std::uint32_t colour) {
        if (colour != last) {
            last = colour;
            if (colour == key) {
                lastIndex = 0;
            } else {
                // The first colours (a drawing has a few) are looked for in the table itself,
                // faster than in the hash, which the rest need.
                int index = 0;
                const int direct = int(std::min<qsizetype>(colours.size(), kDirectColours));
                for (int i = 1; i < direct; ++i) {
                    if (colours.at(i) == colour) {
                        index = i;
                        break;
                    }
                }
                const auto found = index == 0 && colours.size() > kDirectColours
                                       ? indices.constFind(colour)
                                       : indices.constEnd();
                if (index != 0) {
                    lastIndex = uchar(index);
                } else if (found != indices.constEnd()) {
                    lastIndex = *found;
                } else if (colours.size() == 256) {
                    return false;
                } else {
                    lastIndex = uchar(colours.size());
                    indices.insert(colour, lastIndex);
                    colours.append(colour);
                }
            }
        }
        std::memset(bits + y * perLine + from, lastIndex, std::size_t(to - from));
        return true;
    });
    if (!whole) {
        return QImage();
    }
    cut.setColorTable(colours);
    return cut;
}

// The same in 32 bits a pixel, for a picture of many colours.
QImage CutOut(const QImage& picture, std::uint32_t key) {
    const int w = picture.width();
    const int h = picture.height();
    QImage cut(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<std::uint32_t*>(cut.scanLine(y));
        for (int x = 0; x < w; ++x) {
            to[x] = from[x] == key ? 0u : from[x];
        }
    }
    return cut;
}

// The colours of `picture` other than `key`, in the order first met row by row, in `colours`;
// false where there are more than `most`.
bool FewColours(const QImage& picture, std::uint32_t key, int most,
                std::vector<std::uint32_t>& colours) {
    colours.clear();
    std::uint32_t last = key;
    return ForEachRun(picture, [&](int /*y*/, int /*from*/, int /*to*/, std::uint32_t colour) {
        if (colour != last && colour != key &&
            std::find(colours.begin(), colours.end(), colour) == colours.end()) {
            if (int(colours.size()) == most) {
                return false;
            }
            colours.push_back(colour);
        }
        last = colour;
        return true;
    });
}

// A 1-bit image of `size` with no bit set, its colour table Qt's for a bitmap: 0 is white
// (Qt::color0, unset), 1 black (Qt::color1, set).
QImage ClearBits(QSize size) {
    QImage bits(size, QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, QColor(Qt::color0).rgb());
    bits.setColor(1, QColor(Qt::color1).rgb());
    bits.fill(0);
    return bits;
}

}  // namespace

QImage TImage::maskedCutOut() const {
    if (masks_.empty()) {
        return QImage();
    }
    const QSize size = masks_.front().pixels.size();
    QImage cut(size, QImage::Format_Indexed8);
    QList<QRgb> colours{0u};
    cut.fill(0);
    for (const ColourMask& mask : masks_) {
        const uchar index = uchar(colours.size());
        colours.append(mask.colour);
        const QImage bits = mask.pixels.toImage().convertToFormat(QImage::Format_MonoLSB);
        // toImage() may give the bitmap's colours in either order: a set bit is Qt::color1.
        const bool setIsOne = bits.color(1) == QColor(Qt::color1).rgb();
        for (int y = 0; y < size.height(); ++y) {
            const uchar* from = bits.constScanLine(y);
            uchar* to = cut.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                if ((((from[x >> 3] >> (x & 7)) & 1) != 0) == setIsOne) {
                    to[x] = index;
                }
            }
        }
    }
    cut.setColorTable(colours);
    return cut;
}

void TImage::setPicture(const QImage& image) {
    heldAsCutOut_ = false;
    masks_.clear();
    if (transparent_ && !image.isNull()) {
        const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        const std::uint32_t key = TransparentColour(pixels);
        std::vector<std::uint32_t> colours;
        if (FewColours(pixels, key, kMaskColours, colours) && !colours.empty()) {
            // One bitmap for each colour, made straight from the picture (no 8-bit cut-out on
            // the way), run by run of one colour: each run sets its bits in its colour's bitmap.
            std::vector<QImage> bits(colours.size(), ClearBits(pixels.size()));
            ForEachRun(pixels, [&](int y, int from, int to, std::uint32_t colour) {
                if (colour != key) {
                    const auto at = std::find(colours.begin(), colours.end(), colour);
                    uchar* row = bits[std::size_t(at - colours.begin())].scanLine(y);
                    for (int x = from; x < to; ++x) {
                        row[x >> 3] |= uchar(1u << (x & 7));
                    }
                }
                return true;
            });
            picture_ = TBitmap();
            shown_ = QImage();
            for (std::size_t i = 0; i < colours.size(); ++i) {
                masks_.push_back({QRgb(colours[i]), QBitmap::fromImage(bits[i])});
            }
            cutKey_ = key;
            heldAsCutOut_ = true;
        } else {
            QImage cut = IndexedCutOut(pixels, key);
            if (!cut.isNull()) {
                picture_ = TBitmap();
                shown_ = std::move(cut);
                cutKey_ = key;
                heldAsCutOut_ = true;
            }
        }
    }
    if (!heldAsCutOut_) {
        picture_.assign(image);
    }
    hasPicture_ = true;
    pictureChanged();
    // A cut-out just made is the shown picture already.
    shownStale_ = !heldAsCutOut_;
}

void TImage::restorePicture() const {
    if (!heldAsCutOut_) {
        return;
    }
    if (!masks_.empty()) {
        // From here on the picture is drawn on, read or shown opaque: its cut-out is kept as
        // the 8-bit one, which the 32-bit picture's changes rebuild.
        shown_ = maskedCutOut();
        masks_.clear();
    }
    const int w = shown_.width();
    const int h = shown_.height();
    QImage pixels(w, h, QImage::Format_RGB32);
    QList<QRgb> colours = shown_.colorTable();
    colours[0] = cutKey_;
    const QRgb* table = colours.constData();
    for (int y = 0; y < h; ++y) {
        const uchar* from = shown_.constScanLine(y);
        auto* to = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
        for (int x = 0; x < w; ++x) {
            to[x] = table[from[x]];
        }
    }
    // Assigned, not replaced: a canvas handed out stays with picture_.
    TBitmap restored;
    restored.assign(pixels);
    picture_ = restored;
    heldAsCutOut_ = false;
    // shown_ is still the picture's cut-out, so it is not stale.
}

const QImage& TImage::shownPicture() {
    if (heldAsCutOut_) {
        return shown_;
    }
    const QImage& source = picture_.image();
    if (!transparent_) {
        return source;
    }
    if (shownStale_) {
        const std::uint32_t key = TransparentColour(source);
        shown_ = IndexedCutOut(source, key);
        if (shown_.isNull()) {
            shown_ = CutOut(source, key);
        }
        shownStale_ = false;
    }
    return shown_;
}

const QImage& TImage::enlargedPicture(double scale, QPoint origin) {
    if (!enlargedStale_ && enlargedScale_ == scale && enlargedOrigin_ == origin) {
        return enlarged_;
    }
    // Made from the picture itself, the transparent colour cut out here: the picture as painted
    // at scale 1 is not needed beside it. A picture held as its cut-out is read from that.
    const QImage fromMasks = heldAsCutOut_ ? maskedCutOut() : QImage();
    const QImage& source = heldAsCutOut_ ? (masks_.empty() ? shown_ : fromMasks) : picture_.image();
    const int w = source.width();
    const int h = source.height();
    const std::uint32_t key = heldAsCutOut_ ? 0u : TransparentColour(source);
    const QList<QRgb> colours = heldAsCutOut_ ? source.colorTable() : QList<QRgb>();
    const QRgb* table = colours.constData();
    // Device offsets of every block edge from the picture's first device column and row.
    std::vector<int> columns(std::size_t(w) + 1);
    std::vector<int> rows(std::size_t(h) + 1);
    for (int x = 0; x <= w; ++x) {
        columns[std::size_t(x)] = deviceEdge(origin.x() + x, scale) - deviceEdge(origin.x(), scale);
    }
    for (int y = 0; y <= h; ++y) {
        rows[std::size_t(y)] = deviceEdge(origin.y() + y, scale) - deviceEdge(origin.y(), scale);
    }
    enlarged_ = QImage(columns.back(), rows.back(),
                       transparent_ ? QImage::Format_ARGB32 : picture_.image().format());
    std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const int first = rows[std::size_t(y)];
        const int end = rows[std::size_t(y) + 1];
        if (first == end) {
            continue;
        }
        // The row's colours as painted, transparent ones 0.
        if (heldAsCutOut_) {
            const uchar* from = source.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                line[std::size_t(x)] = table[from[x]];
            }
        } else {
            const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                line[std::size_t(x)] = transparent_ && from[x] == key ? 0u : from[x];
            }
        }
        auto* to = reinterpret_cast<std::uint32_t*>(enlarged_.scanLine(first));
        for (int x = 0; x < w; ++x) {
            std::fill(to + columns[std::size_t(x)], to + columns[std::size_t(x) + 1],
                      line[std::size_t(x)]);
        }
        for (int row = first + 1; row < end; ++row) {
            std::memcpy(enlarged_.scanLine(row), to, std::size_t(enlarged_.bytesPerLine()));
        }
    }
    enlargedScale_ = scale;
    enlargedOrigin_ = origin;
    enlargedStale_ = false;
    return enlarged_;
}

void TImage::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    if (pictureSize().isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    // Unscaled (a screen at scale 1, or a grab at device pixel ratio 1): the picture as it is.
    // A rotated or sheared painter (no window of this program makes one) gets Qt's own drawing.
    if (toDevice.type() != QTransform::TxScale || toDevice.m22() != scale || scale <= 0) {
        if (masks_.empty()) {
            painter.drawImage(QPoint(0, 0), shownPicture());
            return;
        }
        // A bitmap is painted in the pen's colour where its bits are set, and leaves the rest.
        painter.setBackgroundMode(Qt::TransparentMode);
        for (const ColourMask& mask : masks_) {
            painter.setPen(QColor::fromRgb(mask.colour));
            painter.drawPixmap(QPoint(0, 0), mask.pixels);
        }
        return;
    }
    // Qt's own enlargement of an image samples it with fixed-point steps whose rounding depends
    // on the control's position, so two controls at the same place on the window could disagree
    // by a device row. The blocks are made here instead, on the paint device's grid, and drawn
    // one device pixel for one.
    const QPoint origin(qRound(toDevice.dx() / scale), qRound(toDevice.dy() / scale));
    const QImage& enlarged = enlargedPicture(scale, origin);
    painter.setWorldTransform(toDevice.inverted());
    painter.drawImage(QPoint(deviceEdge(origin.x(), scale), deviceEdge(origin.y(), scale)),
                      enlarged);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    event->accept();
}

// The second press of a double click is no new click: a double click makes one click, as with
// the form library's controls.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool click = pressed_ && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click) {
            emit clicked();
        }
    }
    event->accept();
}

}  // namespace vetrel::platform
