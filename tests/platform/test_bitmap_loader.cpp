// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/bitmap.h"
#include "platform/bitmap_loader.h"
#include "platform/errors.h"
#include "platform/system.h"

namespace vetrel::platform {
namespace {

// --- Writing small Windows bitmaps byte by byte --------------------------------------------

void Put16(QByteArray& out, std::uint32_t v) {
    // Least significant byte first, as Windows bitmaps store their numbers: 0x1234 becomes 34 12.
    // Bits above the low 16 are dropped, so wider values go through Put32.
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
// The low half goes out first, which keeps the whole number least significant byte first. Negative
// values arrive converted to unsigned and keep their two's complement bits: a height of -21 is
// written as EB FF FF FF.
void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// What the headers claim, kept apart from the bytes that follow them, so that a test can promise a
// size or a table that the data does not bear out. The defaults describe an uncompressed true
// colour picture; a test names only the fields that differ, in the order declared here.
struct Header {
    std::int32_t width;
    std::int32_t height;  // negative: rows stored top down
    std::uint32_t bits = 24;
    std::uint32_t compression = 0;
    // 0 stands for the full table of the bit depth, which is two entries at 1 bit.
    std::uint32_t colorsUsed = 0;
    // Changes only the number written: Bmp puts out the same 40 bytes of fields whatever it says.
    std::uint32_t headerSize = 40;
    std::uint32_t planes = 1;
    // Bmp copies exactly two bytes from here, so it must point to at least two.
    const char* signature = "BM";
    std::int64_t dataOffset = -1;  // -1: right after the colour table
};

// Joins file header (14 bytes), info header (40 bytes), colour table and pixel data. Nothing is
// checked or corrected, so contradictory fields reach the file as given. The info header is built
// first because the file header records the total size.
QByteArray Bmp(const Header& h, const QByteArray& table, const QByteArray& data) {
    QByteArray info;
    Put32(info, h.headerSize);
    Put32(info, std::uint32_t(h.width));
    Put32(info, std::uint32_t(h.height));
    Put16(info, h.planes);
    Put16(info, h.bits);
    Put32(info, h.compression);
    // The size of the data actually passed in, so shortened run-length data is announced with its
    // shortened size.
    Put32(info, std::uint32_t(data.size()));
    Put32(info, 2835);  // 72 dots per inch
    Put32(info, 2835);
    Put32(info, h.colorsUsed);
    Put32(info, 0);
    // A table of four colours takes 16 bytes and puts the pixels at 14 + 40 + 16 = 70; without a
    // table they start at 54.
    const std::uint32_t offset =
        h.dataOffset >= 0 ? std::uint32_t(h.dataOffset) : std::uint32_t(14 + 40 + table.size());
    QByteArray file(h.signature, 2);
    Put32(file, std::uint32_t(14 + info.size() + table.size() + data.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + table + data;
}

using ColourAt = std::function<TColor(int x, int y)>;

// 24 bits per pixel, rows padded to four bytes, bottom-up unless `topDown`.
QByteArray TrueColourBmp(int w, int h, const ColourAt& colour, bool topDown = false) {
    QByteArray data;
    for (int row = 0; row < h; ++row) {
        // Row 0 of the file is the bottom of the picture: with h = 21 it holds y = 20. Top down,
        // file order and picture order agree.
        const int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            const TColor c = colour(x, y);
            // The file stores a pixel as blue, green, red.
            data.append(char(BlueOf(c)));
            data.append(char(GreenOf(c)));
            data.append(char(RedOf(c)));
        }
        // Looking at the total size is enough because each finished row leaves it a multiple of
        // four. A width of 5 gives 15 bytes and one of padding; a width of 80 gives 240 and none.
        while (data.size() % 4 != 0) {
            data.append('\0');
        }
    }
    return Bmp({.width = w, .height = topDown ? -h : h}, {}, data);
}

// Four bytes for each entry: blue, green, red and a zero. Both the offset in Bmp and the table
// sizes in the tests count on these four bytes.
QByteArray Palette(const std::vector<TColor>& colours) {
    QByteArray table;
    for (TColor c : colours) {
        table.append(char(BlueOf(c)));
        table.append(char(GreenOf(c)));
        table.append(char(RedOf(c)));
        table.append('\0');
    }
    return table;
}

// The four colours differ from each other, so a pixel looked up with the wrong index shows in the
// comparison.
const std::vector<TColor> kFour = {RGBColor(255, 204, 153), RGBColor(0, 0, 0),
                                   RGBColor(90, 160, 30), RGBColor(255, 255, 255)};

// Neighbouring pixels differ in both directions, so a shifted, mirrored or upside-down picture
// cannot match. At 80 x 21 all channels stay within a byte: red reaches 237, green 240, and blue
// goes down to 156.
TColor Gradient(int x, int y) {
    return RGBColor(x * 3, y * 12, 255 - x - y);
}

// 8 bits per pixel: index (x + y) mod 4; 7 pixels make a row of 8 bytes.
QByteArray PalettedBmp() {
    QByteArray data;
    // Bottom row first: y = 2 is stored as 2, 3, 0, 1, 2, 3, 0.
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 7; ++x) {
            data.append(char((x + y) % 4));
        }
        data.append('\0');
    }
    // The table holds four entries instead of the 256 that 8 bits could address, so colorsUsed has
    // to say so.
    return Bmp({.width = 7, .height = 3, .bits = 8, .colorsUsed = 4}, Palette(kFour), data);
}

// 1 bit per pixel, 10 x 2: white where (x + y) mod 3 == 0.
QByteArray MonochromeBmp() {
    QByteArray data;
    for (int y = 1; y >= 0; --y) {
        // One 32-bit word holds a whole row: ten pixels need two bytes, and the other two are the
        // padding to four.
        std::uint32_t bits = 0;
        for (int x = 0; x < 10; ++x) {
            if ((x + y) % 3 == 0) {
                // The leftmost pixel is the highest bit. For y = 1 the pixels 2, 5 and 8 are
                // white, which gives 0x24800000 and the bytes 24 80 00 00.
                bits |= 0x80000000u >> x;
            }
        }
        data.append(char(bits >> 24));
        data.append(char(bits >> 16));
        data.append(char(bits >> 8));
        data.append(char(bits));
    }
    return Bmp({.width = 10, .height = 2, .bits = 1},
               Palette({RGBColor(0, 0, 0), RGBColor(255, 255, 255)}), data);
}

// Run-length encoded, 6 x 2. Bottom row: six pixels of index 1, end of line. Top row: the
// literal pixels 0, 1, 2 (padded to an even count of bytes), three of index 3, end of bitmap.
const char kRunLength[] = {6, 1, 0, 0, 0, 3, 0, 1, 2, 0, 3, 3, 0, 1};
// `cut` drops bytes from the end of the data. A cut of 2 removes just the end-of-bitmap mark: all
// twelve pixels are still encoded, yet the data is incomplete.
QByteArray RunLengthBmp(int cut = 0) {
    return Bmp({.width = 6, .height = 2, .bits = 8, .compression = 1, .colorsUsed = 4},
               Palette(kFour), QByteArray(kRunLength, int(sizeof kRunLength) - cut));
}

// Run-length encoded, 6 x 2, with pixels the stream never sets. Bottom row: two pixels of
// index 2, a jump two pixels on, two of index 3, end of line. Top row: two of index 1, end of
// bitmap. A fresh Windows bitmap holds zeros: the pixels skipped take the first colour.
const char kRunLengthSkipping[] = {2, 2, 0, 2, 2, 0, 2, 3, 0, 0, 2, 1, 0, 1};
QByteArray RunLengthSkippingBmp() {
    return Bmp({.width = 6, .height = 2, .bits = 8, .compression = 1, .colorsUsed = 4},
               Palette(kFour), QByteArray(kRunLengthSkipping, int(sizeof kRunLengthSkipping)));
}
TColor RunLengthSkippingColour(int x, int y) {
    if (y == 0) {
        return x < 2 ? kFour[1] : kFour[0];
    }
    return x < 2 ? kFour[2] : x < 4 ? kFour[0] : kFour[3];
}

// A sound picture in another format. Saved under a .bmp name, it shows that the loader judges by
// the content and not by the name.
QByteArray PngBytes() {
    QImage image(80, 21, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// --- Fixture: a temporary current directory ------------------------------------------------

class BitmapLoading : public ::testing::Test {
protected:
    // The tests use bare file names, which resolve inside the temporary directory once it is
    // current. The old directory is noted before the change, as it can't be asked for afterwards.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    // Runs before dir_ is destroyed, so the directory is no longer the current one when it is
    // removed; Windows refuses to remove a current directory.
    void TearDown() override { QDir::setCurrent(previous_); }

    // Truncating matters where a test writes the same name twice: a shorter file would otherwise
    // keep the tail of the longer one. A failed assertion leaves only this function, but it still
    // marks the test as failed.
    static void Write(const char* name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed, and its buffer written out, when `file` goes out of scope, so the
        // bytes are on disk before a test loads them.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The message of the PlatformError that loading `name` throws, or "" when it loads.
    static std::string LoadError(TBitmap& bitmap, const char* name) {
        try {
            bitmap.LoadFromFile(QString::fromUtf8(name));
        } catch (const PlatformError& e) {
            // Other exception types are not caught here and fail the test.
            return e.what();
        }
        return "";
    }

    // The sizes are asserted first because the loop reads w x h pixels. It stops at the first
    // difference, so a wrong picture gives one message and not thousands.
    static void ExpectPixels(const TBitmap& bitmap, int w, int h, const ColourAt& colour) {
        ASSERT_EQ(bitmap.width(), w);
        ASSERT_EQ(bitmap.height(), h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(bitmap.pixel(x, y), colour(x, y)) << x << ", " << y;
            }
        }
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(BitmapLoading, ReadsWindowsBitmapsToTheirPixels) {
    struct Valid {
        const char* name;
        QByteArray bytes;
        int w, h;
        ColourAt colour;
    };
    const Valid cases[] = {
        {"TrueColour80x21", TrueColourBmp(80, 21, Gradient), 80, 21, Gradient},
        {"TrueColourTopDown", TrueColourBmp(80, 21, Gradient, true), 80, 21, Gradient},
        {"TrueColourPaddedRows", TrueColourBmp(5, 3, Gradient), 5, 3, Gradient},
        {"WidestAccepted", TrueColourBmp(kMaxBitmapSide, 1, Gradient), kMaxBitmapSide, 1, Gradient},
        {"Paletted", PalettedBmp(), 7, 3, [](int x, int y) { return kFour[(x + y) % 4]; }},
        {"Monochrome", MonochromeBmp(), 10, 2,
         [](int x, int y) { return (x + y) % 3 == 0 ? clWhite : clBlack; }},
        {"RunLength", RunLengthBmp(), 6, 2,
         [](int x, int y) { return y == 1 ? kFour[1] : kFour[x < 3 ? x : 3]; }},
        {"RunLengthSkippingPixels", RunLengthSkippingBmp(), 6, 2, RunLengthSkippingColour},
    };
    for (const Valid& c : cases) {
        SCOPED_TRACE(c.name);
        Write("picture.bmp", c.bytes);
        TBitmap bitmap;
        ASSERT_EQ(LoadError(bitmap, "picture.bmp"), "");
        ExpectPixels(bitmap, c.w, c.h, c.colour);
    }
}

// 64 kB of the test program's own read-only data, every byte known.
constexpr std::array<unsigned char, 65536> Pattern() {
    std::array<unsigned char, 65536> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>((i * 131 + i / 251) | 1);  // never 0
    }
    return bytes;
}
constexpr std::array<unsigned char, 65536> kReadOnlyPattern = Pattern();

// Pages of the program's file are given back (on Linux) and read again intact; memory that is
// not the program's file, which releasing would lose, is left alone everywhere.
TEST(ProgramFilePages, GivenBackOnlyFromTheProgramsFileAndReadAgainIntact) {
    const QByteArray ownFile = QByteArray::fromRawData(
        reinterpret_cast<const char*>(kReadOnlyPattern.data()), qsizetype(kReadOnlyPattern.size()));
    const QByteArray copy(ownFile.constData(), ownFile.size());  // on the heap
#ifdef __linux__
    EXPECT_TRUE(ReleaseProgramFilePages(ownFile.constData(), ownFile.size()));
#else
    EXPECT_FALSE(ReleaseProgramFilePages(ownFile.constData(), ownFile.size()));
#endif
    const std::array<unsigned char, 65536> expected = Pattern();
    EXPECT_TRUE(
        std::equal(ownFile.cbegin(), ownFile.cend(), expected.cbegin(),
                   [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
    EXPECT_FALSE(ReleaseProgramFilePages(copy.constData(), copy.size()));
    EXPECT_EQ(copy, ownFile);
    EXPECT_FALSE(ReleaseProgramFilePages(nullptr, 4096));
    EXPECT_FALSE(ReleaseProgramFilePages(ownFile.constData(), 0));
}

// What Qt's reader makes of the same bytes, as the loader hands pictures over.
QImage ReadersPixels(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Uncompressed true-colour pictures, the kind all the program's pictures are, are decoded by the
// loader itself: to the reader's very pixels, whatever the rows' padding and order, and wherever
// the file header puts the pixels.
TEST(BitmapDecoding, TrueColourPicturesDecodeToTheReadersPixels) {
    const ColourAt busy = [](int x, int y) {
        return RGBColor((x * 37 + y * 11) & 255, (x * 5 + y * 91) & 255, (x ^ y) & 255);
    };
    // Rows of 5 pixels, 16 bytes each, with the pixels `gap` bytes after a colour table of
    // `colours` entries (a true-colour file may carry one, unused) and `after` bytes past them.
    const auto placed = [&](std::int64_t dataOffset, int gap, int colours, int after) {
        const QByteArray rows = TrueColourBmp(5, 3, busy).mid(54);
        return Bmp({.width = 5,
                    .height = 3,
                    .colorsUsed = std::uint32_t(colours),
                    .dataOffset = dataOffset},
                   QByteArray(colours * 4, '\x7f'), QByteArray(gap, '\x55') + rows) +
               QByteArray(after, '\x33');
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"OnePixel", TrueColourBmp(1, 1, busy)},
        {"Padding3", TrueColourBmp(1, 4, busy)},
        {"Padding2", TrueColourBmp(2, 3, busy)},
        {"Padding1", TrueColourBmp(3, 2, busy)},
        {"NoPadding", TrueColourBmp(4, 2, busy)},
        {"TheDiagramsSize", TrueColourBmp(463, 218, busy)},
        {"TopDown", TrueColourBmp(7, 5, busy, true)},
        {"PixelsAfterAGap", placed(54 + 12, 12, 0, 0)},
        {"OffsetIntoTheHeaders", placed(20, 0, 0, 0)},
        {"NoOffset", placed(0, 0, 0, 0)},
        {"UnusedColourTable", placed(-1, 0, 2, 0)},
        {"BytesAfterThePixels", placed(-1, 0, 0, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = ReadersPixels(c.bytes);
        ASSERT_FALSE(expected.isNull());
        const QImage decoded = DecodeWindowsBitmap(c.bytes);
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        EXPECT_TRUE(decoded == expected);
    }
}

#ifndef _WIN32
TEST_F(BitmapLoading, FilesThatCannotBeOpenedGiveTheFileOpenError) {
    ASSERT_EQ(::mkdir("sinus_light.bmp", 0755), 0);
    ASSERT_EQ(::mkfifo("genshum_gray.bmp", 0644), 0);  // must not wait for a writer
    ASSERT_EQ(::symlink("/dev/zero", "otkl_dark.bmp"), 0);
    ASSERT_EQ(::symlink("nowhere.bmp", "rassh_dark.bmp"), 0);
    for (const char* name : {"ou_light.bmp", "sinus_light.bmp", "genshum_gray.bmp", "otkl_dark.bmp",
                             "rassh_dark.bmp"}) {
        SCOPED_TRACE(name);
        TBitmap bitmap;
        EXPECT_EQ(LoadError(bitmap, name), std::string("Cannot open file ") + name);
    }
}

TEST_F(BitmapLoading, AFileWithoutReadPermissionGivesTheFileOpenError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file whatever its permissions";
    }
    Write("szhim_dark.bmp", TrueColourBmp(80, 21, Gradient));
    // The contents are a valid bitmap, so only the permissions can cause the error. Removing the
    // file later needs rights on the directory, not on the file.
    ASSERT_EQ(::chmod("szhim_dark.bmp", 0), 0);
    TBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, "szhim_dark.bmp"), "Cannot open file szhim_dark.bmp");
}

#endif

TEST_F(BitmapLoading, FilesThatAreNoCompleteSaneBitmapAreNotValid) {
    // 54 bytes of headers and 21 rows of 240 bytes, 5094 in all. Cut to 5093 it lacks one byte of
    // its last pixel; cut to 54 it has no pixels.
    const QByteArray good = TrueColourBmp(80, 21, Gradient);
    // 4097 pixels take 12291 bytes, 12292 with padding, and 12300 are supplied. The row is
    // therefore complete and only its width is at fault.
    const QByteArray fullRow(4100 * 3, '\x40');  // one row of 4097 or 4100 pixels
    const QByteArray onePixel(4, '\0');          // a row of one pixel at 24 bits
    struct Invalid {
        const char* name;
        QByteArray bytes;
    };
    // Most cases spoil one thing in an otherwise consistent file. The height -2147483647 - 1 is
    // the lowest 32-bit value, whose negation does not fit 32 bits. The 300 table entries are
    // really there, 1200 bytes, but 8 bits can address only 256. Offset 58 is the exact end of a
    // file of 54 header bytes and 4 data bytes.
    const Invalid cases[] = {
        {"Empty", {}},
        {"PngRenamed", PngBytes()},
        {"Text", "BM is where a bitmap starts, but this is text"},
        {"PixelDataOneByteShort", good.left(good.size() - 1)},
        {"HeadersOnly", good.left(54)},
        {"WrongSignature", Bmp({.width = 1, .height = 1, .signature = "BA"}, {}, onePixel)},
        {"UnknownHeaderSize", Bmp({.width = 1, .height = 1, .headerSize = 52}, {}, onePixel)},
        {"ZeroWidth", Bmp({.width = 0, .height = 1}, {}, onePixel)},
        {"ZeroHeight", Bmp({.width = 1, .height = 0}, {}, onePixel)},
        {"WiderThanAnySaneButton", Bmp({.width = kMaxBitmapSide + 1, .height = 1}, {}, fullRow)},
        {"HugeWidthPromised", Bmp({.width = 2000000000, .height = 2000000000}, {}, onePixel)},
        {"HugeTopDownHeight", Bmp({.width = 1, .height = -2147483647 - 1}, {}, onePixel)},
        {"SevenBitsPerPixel", Bmp({.width = 1, .height = 1, .bits = 7}, {}, onePixel)},
        {"TwoPlanes", Bmp({.width = 1, .height = 1, .planes = 2}, {}, onePixel)},
        {"RunLengthOnTrueColour",
         Bmp({.width = 1, .height = 1, .compression = 1}, {}, QByteArray("\0\1", 2))},
        {"RunLengthCutShort", RunLengthBmp(2)},
        {"RunLengthTopDown",
         Bmp({.width = 6, .height = -2, .bits = 8, .compression = 1, .colorsUsed = 4},
             Palette(kFour), QByteArray(kRunLength, sizeof kRunLength))},
        {"ColourTableTooLarge", Bmp({.width = 1, .height = 1, .bits = 8, .colorsUsed = 300},
                                    QByteArray(1200, '\0'), onePixel)},
        {"DataOffsetPastTheEnd", Bmp({.width = 1, .height = 1, .dataOffset = 58}, {}, onePixel)},
    };
    for (const Invalid& c : cases) {
        SCOPED_TRACE(c.name);
        Write("pikosr_light.bmp", c.bytes);
        TBitmap bitmap;
        EXPECT_EQ(LoadError(bitmap, "pikosr_light.bmp"), "Bitmap image is not valid");
        // A rejected file leaves no half-built picture behind, whether it fails on its headers or
        // on its pixel data.
        EXPECT_TRUE(bitmap.isEmpty());
    }
}

TEST_F(BitmapLoading, AFailedLoadKeepsThePictureLoadedBefore) {
    Write("szhim_light.bmp", TrueColourBmp(80, 21, Gradient));
    // 100 bytes are complete headers and 46 bytes of the first stored row, so the failure comes
    // from the pixels and not from the headers.
    Write("rassh_light.bmp", TrueColourBmp(80, 21, Gradient).left(100));
    TBitmap bitmap;
    ASSERT_EQ(LoadError(bitmap, "szhim_light.bmp"), "");
    EXPECT_EQ(LoadError(bitmap, "rassh_light.bmp"), "Bitmap image is not valid");
    ExpectPixels(bitmap, 80, 21, Gradient);
    // The other way to fail, before any content is read, must spare the picture too.
    EXPECT_EQ(LoadError(bitmap, "missing.bmp"), "Cannot open file missing.bmp");
    ExpectPixels(bitmap, 80, 21, Gradient);
}

TEST_F(BitmapLoading, ReadsTheFileAgainAtEveryLoad) {
    TBitmap bitmap;
    Write("ou_dark.bmp", TrueColourBmp(80, 21, Gradient));
    ASSERT_EQ(LoadError(bitmap, "ou_dark.bmp"), "");
    const ColourAt other = [](int x, int y) { return RGBColor(y, x, 7); };
    // Same name, but another size and other colours: a picture remembered by its file name would
    // fail the comparison below.
    Write("ou_dark.bmp", TrueColourBmp(3, 2, other));
    ASSERT_EQ(LoadError(bitmap, "ou_dark.bmp"), "");
    ExpectPixels(bitmap, 3, 2, other);
}

#ifndef _WIN32
TEST_F(BitmapLoading, AFileLockedByAWriterIsStillReadAndNoLockOutlivesTheLoad) {
    Write("otkl_light.bmp", TrueColourBmp(80, 21, Gradient));
    // flock locks belong to the open file, not to the process, so this descriptor competes with
    // the loader's own as another program's would.
    const int writer = ::open("otkl_light.bmp", O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // LOCK_NB makes a refused lock an error at once instead of a wait that would hang the test.
    // The lock is advisory: it does not stop anyone from reading.
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    TBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, "otkl_light.bmp"), "");
    ExpectPixels(bitmap, 80, 21, Gradient);
    // Released before the second load, so that the loader can get its shared lock this time.
    ASSERT_EQ(::flock(writer, LOCK_UN), 0);
    EXPECT_EQ(LoadError(bitmap, "otkl_light.bmp"), "");
    // The loader's shared lock went with its descriptor: a writer can lock at once again.
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    ::close(writer);
}

#else  // _WIN32

// A handle of the test's own on `name`, closed with the object.
class OpenFile {
public:
    // Opens only what exists and does not throw. A refused open, such as a sharing conflict, is
    // found out by asking ok().
    OpenFile(const char* name, DWORD access, DWORD share)
        : handle_(::CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr)) {}
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (ok()) {
            ::CloseHandle(handle_);
        }
    }
    // CreateFile reports failure with INVALID_HANDLE_VALUE, not with null.
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST_F(BitmapLoading, FilesThatCannotBeOpenedGiveTheFileOpenError) {
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("sinus_light.bmp")));
    // A pipe and a device open like files; neither is a disk file.
    const HANDLE pipe = ::CreateNamedPipeA("\\\\.\\pipe\\vetrel-picture-test", PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    // The pipe has to exist while the loop runs, or its name would be just another missing file.
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const char* name : {"ou_light.bmp", "sinus_light.bmp", "NUL", "nul.bmp",
                             "\\\\.\\pipe\\vetrel-picture-test"}) {
        SCOPED_TRACE(name);
        TBitmap bitmap;
        EXPECT_EQ(LoadError(bitmap, name), std::string("Cannot open file ") + name);
    }
    ::CloseHandle(pipe);
}

TEST_F(BitmapLoading, AFileOpenForWritingElsewhereCannotBeOpenedUntilTheWriterCloses) {
    Write("otkl_light.bmp", TrueColourBmp(80, 21, Gradient));
    TBitmap bitmap;
    {
        // Even a writer that lets others read and write holds the loader off: it denies writing.
        const OpenFile writer("otkl_light.bmp", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(writer.ok());
        EXPECT_EQ(LoadError(bitmap, "otkl_light.bmp"), "Cannot open file otkl_light.bmp");
        EXPECT_TRUE(bitmap.isEmpty());
    }
    // The block above has closed the writer's handle, so the same bitmap object can now load the
    // file.
    EXPECT_EQ(LoadError(bitmap, "otkl_light.bmp"), "");
    ExpectPixels(bitmap, 80, 21, Gradient);
}

TEST_F(BitmapLoading, OtherReadersShareTheFileAndNoHandleOutlivesTheLoad) {
    Write("otkl_dark.bmp", TrueColourBmp(80, 21, Gradient));
    TBitmap bitmap;
    {
        // Two opens get along only if each one's sharing allows the other's access. This one
        // allows reading alone, so the load succeeds only if the loader asks for nothing more.
        const OpenFile reader("otkl_dark.bmp", GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(LoadError(bitmap, "otkl_dark.bmp"), "");
        ExpectPixels(bitmap, 80, 21, Gradient);
    }
    // Nothing of the loader's is left open: the file can be opened exclusively for writing.
    const OpenFile exclusive("otkl_dark.bmp", GENERIC_READ | GENERIC_WRITE, 0);
    // Sharing nothing conflicts with any handle still open for reading or writing. The block above
    // therefore had to end first, and the loader's handle must be gone as well.
    EXPECT_TRUE(exclusive.ok());
}

#endif  // _WIN32

}  // namespace
}  // namespace vetrel::platform
