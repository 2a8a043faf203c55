/*
 * Tests the picture loader, which reads a file into a QImage of format RGB32, and the step that
 * prepares a pasted QImage the same way. Test files are written into the fixture's temporary
 * directory, either from encoders in the shared picture-file helpers or from QImageWriter through
 * encoded(). The loader is checked on exact colours for every bitmap depth, on telling the type by
 * content, on German error texts with numbers, on the pixel limit, and on fuzzed input that must
 * never crash or keep memory.
 */
#include "../../common/PictureFiles.h"
#include "PictureFile.h"
#include "RuntimeError.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>
#include <optional>
#include <random>

using namespace picture_files;

namespace {

// Each test gets its own QTemporaryDir, which is deleted with its files when the fixture is
// destroyed.
class PictureFile : public ::testing::Test {
protected:
    // Writes bytes under name in the temporary directory and returns the full path. It uses EXPECT
    // rather than ASSERT because gtest's ASSERT macros only work in functions that return void.
    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The error LoadPicture raised, if any.
    static std::optional<platform::RuntimeError> loadError(const QString &path) {
        // Only platform::RuntimeError is caught here, so any other exception escapes and fails the
        // test.
        try {
            imaging::LoadPicture(path);
        } catch (const platform::RuntimeError &e) {
            return e;
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
};

// Encodes image into an in-memory buffer in the given Qt format name. A quality of -1 leaves the
// writer at its default quality.
QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// A channel of 5 (or 6) bits as a viewer widens it to 8: the top bits repeated below.
int widened(int value, int bits) {
    // Worked example for 200 with 5 bits: v is 200 >> 3 = 25, and (25 << 3) | (25 >> 2) gives 200
    // | 6 = 206. With 8 bits the value comes back unchanged, because the shift below is by 8.
    const int v = value >> (8 - bits);
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

} // namespace

TEST_F(PictureFile, BitmapsOfEveryDepthAndLineOrderGiveTheirExactColours) {
    // Four colours laid out by (x + 2y) mod 4, so neighbouring pixels and lines differ and a
    // swapped or mirrored line would show.
    const std::vector<QRgb> palette = {qRgb(255, 255, 255), qRgb(200, 16, 0), qRgb(0, 130, 255),
                                       qRgb(17, 99, 180)};
    auto colour = [&](int x, int y) { return palette[std::size_t(x + 2 * y) % palette.size()]; };
    struct Case {
        BmpKind kind;
        int redBits, greenBits, blueBits;
    };
    // Bit counts per channel give the expected precision: 5/5/5 and 5/6/5 lose low bits, and the
    // rest keep all 8.
    const Case cases[] = {{BmpKind::Palette8, 8, 8, 8},
                          {BmpKind::Rgb555, 5, 5, 5},
                          {BmpKind::Rgb565, 5, 6, 5},
                          {BmpKind::Bgr24, 8, 8, 8},
                          {BmpKind::Bgrx32, 8, 8, 8}};
    for (const Case &c : cases)
        [&] {
            for (bool topDown : {false, true}) {
                // The name carries the kind and the line order, so every case writes a different
                // file.
                const QString path = file(QStringLiteral("k%1%2.bmp").arg(int(c.kind)).arg(topDown),
                                          bmpFile(c.kind, 5, 3, topDown, colour, palette));
                const QImage picture = imaging::LoadPicture(path);
                ASSERT_EQ(picture.size(), QSize(5, 3)) << int(c.kind) << " top-down " << topDown;
                // Every depth must arrive as RGB32, whatever the file stored.
                EXPECT_EQ(picture.format(), QImage::Format_RGB32);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 5; ++x) {
                        const QRgb want = colour(x, y);
                        EXPECT_EQ(picture.pixel(x, y), qRgb(widened(qRed(want), c.redBits),
                                                            widened(qGreen(want), c.greenBits),
                                                            widened(qBlue(want), c.blueBits)))
                            << "kind " << int(c.kind) << " top-down " << topDown << " at " << x
                            << "," << y;
                    }
            }
        }();
}

TEST_F(PictureFile, TheTypeIsToldByTheContentNotTheName) {
    const QByteArray bmp = patternBmp(6, 4);
    // The bytes are always a bitmap, yet the names suggest other types, no type, or upper case.
    // Each load must still succeed on the content alone.
    for (const char *name : {"scan.dib", "foto.jpg", "ohne_endung", "BILD.GIF"}) {
        const QImage picture = imaging::LoadPicture(file(QString::fromUtf8(name), bmp));
        ASSERT_EQ(picture.size(), QSize(6, 4)) << name;
        EXPECT_EQ(picture.pixel(5, 3), pattern(5, 3)) << name;
    }
    const QImage gif = imaging::LoadPicture(file(QStringLiteral("muster.gif"), patternGif()));
    ASSERT_EQ(gif.size(), QSize(4, 2));
    EXPECT_EQ(gif.format(), QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0);
    // The expected GIF pixels, line by line.
    const QRgb expected[2][4] = {{red, qRgb(0, 0, 255), red, qRgb(255, 255, 255)},
                                 {red, red, qRgb(0, 255, 0), red}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(gif.pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(PictureFile, JpegPngAndWebpAreReadAsQtDecodesThem) {
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(qRgb(30, 140, 220));
    for (const char *format : {"jpeg", "png", "webp"}) {
        // A missing Qt image plugin counts as a failure, not as a skipped format.
        if (!QImageWriter::supportedImageFormats().contains(format)) {
            ADD_FAILURE() << format << " is not available";
            continue;
        }
        // Quality 100 keeps JPEG and WebP close to the flat source colour. The tolerance of 3 per
        // channel allows for lossy rounding.
        const QImage picture = imaging::LoadPicture(file(
            QStringLiteral("bild.") + QString::fromUtf8(format), encoded(source, format, 100)));
        ASSERT_EQ(picture.size(), QSize(40, 30)) << format;
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        const QRgb c = picture.pixel(20, 15);
        EXPECT_NEAR(qRed(c), 30, 3) << format;
        EXPECT_NEAR(qGreen(c), 140, 3) << format;
        EXPECT_NEAR(qBlue(c), 220, 3) << format;
    }
}

TEST_F(PictureFile, UnreadableAndTooLargeFilesRaiseAGermanErrorNamingTheFile) {
    // A header that claims 10000 × 6000 pixels: refused before anything is decoded.
    QByteArray huge = patternBmp(2, 2);
    // Overwrites 8 bytes at offset 18 of the header, where the BMP info header keeps its 32-bit
    // width and height.
    huge.replace(18, 8, QByteArray::fromHex("1027000070170000"));
    struct Case {
        QString path;
        std::int32_t number;
        const char *says;
    };
    // Covers garbage after a BMP signature, an empty file, pixel data cut short, an oversized
    // header, a missing file and a directory. Each case expects its own error number and German
    // phrase.
    const Case cases[] = {
        {file(QStringLiteral("kaputt.bmp"), "BM nothing else"), 481, "kein lesbares Bild"},
        {file(QStringLiteral("leer.gif"), QByteArray()), 481, "kein lesbares Bild"},
        {file(QStringLiteral("kurz.bmp"), patternBmp(8, 8).left(100)), 481, "Bildzeilen fehlen"},
        {file(QStringLiteral("riesig.bmp"), huge), 7,
         "zu groß: 10000 × 6000 Pixel; geladen werden "
         "Bilder bis 50 Millionen Pixel."},
        {m_dir.filePath(QStringLiteral("fehlt.jpg")), 53, "kann nicht gelesen werden"},
        {m_dir.path(), 53, "kann nicht gelesen werden"},
    };
    for (const Case &c : cases)
        [&] {
            const auto error = loadError(c.path);
            ASSERT_TRUE(error) << c.path.toStdString();
            EXPECT_EQ(error->Number, c.number) << c.path.toStdString();
            // Every message must name the file in German quotation marks „…“, with the path
            // exactly as passed in.
            EXPECT_TRUE(error->Description.contains(QStringLiteral("„%1“").arg(c.path)))
                << error->Description.toStdString();
            EXPECT_TRUE(error->Description.contains(QString::fromUtf8(c.says)))
                << error->Description.toStdString();
        }();
}

TEST_F(PictureFile, APastedPictureIsMadeReadyTheSameWayAndRefusedWhenTooLarge) {
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgb(10, 20, 30));
    // A device pixel ratio of 2 must be reset to 1, and the alpha format dropped to RGB32, without
    // changing the colours.
    argb.setDevicePixelRatio(2.0);
    const QImage ready = imaging::toWorkspacePicture(argb);
    EXPECT_EQ(ready.format(), QImage::Format_RGB32);
    EXPECT_EQ(ready.devicePixelRatio(), 1.0);
    EXPECT_EQ(ready.pixel(2, 1), qRgb(10, 20, 30));

    try {
        // 10000 × 5001 is 50,010,000 pixels, just over the limit. Format_Mono keeps the test image
        // itself at one bit a pixel.
        imaging::toWorkspacePicture(QImage(10000, 5001, QImage::Format_Mono));
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.Number, 7);
        EXPECT_EQ(e.Description, QStringLiteral("Das Bild ist zu groß: 10000 × 5001 Pixel; geladen "
                                                "werden Bilder bis 50 Millionen Pixel."));
    }
}

// Damaged files: cut short anywhere, or with bits flipped (most of them in the headers).
// Each either loads or raises the error; nothing crashes, hangs or keeps memory.
TEST_F(PictureFile, DamagedFilesNeverCrashHangOrLeak) {
    // Silences Qt's image I/O warnings, which the thousands of damaged files below would otherwise
    // print.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y, pattern(x, y));
    const std::vector<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    // Covers a plain bitmap, a top-down 8-bit palette bitmap, a bottom-up 5/6/5 bitmap, a GIF and
    // a JPEG.
    const std::pair<const char *, QByteArray> originals[] = {
        {"a.bmp", patternBmp(33, 17)},
        {"b.bmp", bmpFile(
                      BmpKind::Palette8, 19, 7, true,
                      [&](int x, int y) { return palette[std::size_t(x * y) % 3]; }, palette)},
        {"c.bmp", bmpFile(BmpKind::Rgb565, 9, 9, false, pattern)},
        {"d.gif", patternGif()},
        {"e.jpg", encoded(photo, "jpeg", 90)},
    };
    // A fixed seed makes the same bytes get flipped on every run.
    std::mt19937 random(20261213);
    // glibc's count of heap bytes in use. It is compared after the loop to catch memory kept by
    // failed or successful loads.
    const auto heapBefore = mallinfo2().uordblks;
    int loaded = 0, refused = 0;
    for (const auto &[name, original] : originals)
        [&] {
            std::vector<QByteArray> damaged;
            // The step is 1 + size/60, so each file gives about 60 prefixes, from empty up to one
            // step short of complete.
            for (qsizetype length = 0; length < original.size(); length += 1 + original.size() / 60)
                damaged.push_back(original.left(length));
            for (int i = 0; i < 150; ++i) {
                QByteArray bytes = original;
                const int flips = 1 + int(random() % 4);
                for (int f = 0; f < flips; ++f) {
                    // Half of the flips fall in the first 80 bytes, or in the whole file if it is
                    // shorter, where the headers are. The rest fall anywhere.
                    const auto at = random() % 2 ? random() % std::min<qsizetype>(bytes.size(), 80)
                                                 : random() % bytes.size();
                    bytes[qsizetype(at)] = char(bytes[qsizetype(at)] ^ (1 << (random() % 8)));
                }
                damaged.push_back(bytes);
            }
            const QString path = m_dir.filePath(QString::fromUtf8(name));
            for (const QByteArray &bytes : damaged)
                [&] {
                    ASSERT_TRUE(writeFile(path, bytes));
                    try {
                        const QImage picture = imaging::LoadPicture(path);
                        // Whatever a damaged header claims, a picture that loads must stay within
                        // the pixel limit.
                        EXPECT_LE(qint64(picture.width()) * picture.height(),
                                  imaging::MaxPicturePixels);
                        ++loaded;
                    } catch (const platform::RuntimeError &) {
                        ++refused;
                    }
                }();
        }();
    // Both outcomes must occur at least once, which shows that the damage is neither always
    // harmless nor always fatal.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    // The 4 MiB allowance leaves room for caches kept by the allocator and Qt, while still
    // catching a leak that grows with each damaged file.
    EXPECT_LT(mallinfo2().uordblks, heapBefore + 4 * 1024 * 1024) << "memory kept after the loop";
}
