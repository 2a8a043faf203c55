/*
 * Checks JPEG output by decoding it again with TurboJPEG and comparing every channel with the
 * source picture within kJpegTolerance. encodeJpeg is checked on an odd-sized picture for
 * full-size chroma and a bare JFIF header. BmpToJpeg is checked on 24-bit bitmaps stored bottom-up
 * and top-down, and on malformed or missing bitmaps; these must fail with the file's name in the
 * error and leave an existing target untouched. writeJpegFile into a folder that cannot be written
 * must likewise keep the old file.
 */
#include "../../common/UnwritableFolder.h"
#include "JpegFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>

namespace {

// A picture with edges and every channel in use, the hard case for a JPEG.
QImage testPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           ((x / 3 + y / 5) % 2) ? qRgb(x * 7 % 256, 255 - y * 3 % 256, 40)
                                                 : qRgb(250, (x * y) % 256, 200));
    return image;
}

// subsampling stays -1 and rgb stays empty when the header cannot be read; rgb is cleared again
// when decoding fails.
struct Decoded {
    int width = 0, height = 0, subsampling = -1;
    std::vector<unsigned char> rgb;
};

Decoded decode(const QByteArray &jpeg) {
    Decoded d;
    tjhandle tj = tjInitDecompress();
    int colourspace = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(jpeg.constData());
    // Reads the size and subsampling without decoding the pixels; a result of 0 means success.
    if (tjDecompressHeader3(tj, bytes, jpeg.size(), &d.width, &d.height, &d.subsampling,
                            &colourspace) == 0) {
        d.rgb.resize(std::size_t(d.width) * d.height * 3);
        // A pitch of 0 means lines of width × 3 bytes with no padding, the layout
        // largestDifference indexes; the accurate DCT keeps decoder rounding out of the measured
        // difference.
        if (tjDecompress2(tj, bytes, jpeg.size(), d.rgb.data(), d.width, 0, d.height, TJPF_RGB,
                          TJFLAG_ACCURATEDCT) != 0)
            d.rgb.clear();
    }
    // The handle is freed on every path, whether or not decoding worked.
    tjDestroy(tj);
    return d;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, which decodes to nothing and fails the size
    // checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The largest difference of one channel between the decoded JPEG and the picture. Even at
// quality 100 and 4:4:4, blue is rebuilt as Y + 1.772 Cb: the rounding of both adds up to 3
// at hard edges, so 3 is the bound an 8-bit JPEG can keep.
constexpr int kJpegTolerance = 3;

// Rows are indexed with d.width, so the caller checks the size and that rgb is not empty before
// calling.
int largestDifference(const Decoded &d, const QImage &image) {
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const unsigned char *q = &d.rgb[(std::size_t(y) * d.width + x) * 3];
            worst = std::max({worst, std::abs(q[0] - qRed(p)), std::abs(q[1] - qGreen(p)),
                              std::abs(q[2] - qBlue(p))});
        }
    return worst;
}

} // namespace

TEST(JpegFile, RoundTripAtQuality100At444StaysWithinTheRoundingOfEveryChannel) {
    QImage image = testPicture(37, 23); // odd sizes: partial blocks at both edges
    QByteArray jpeg;
    QString error;
    ASSERT_TRUE(platform::encodeJpeg(platform::viewOf(image), platform::JpegQuality, jpeg, &error))
        << error.toStdString();
    const Decoded d = decode(jpeg);
    ASSERT_EQ(d.width, 37);
    ASSERT_EQ(d.height, 23);
    // TJSAMP_444 means the colour channels were kept at full resolution.
    EXPECT_EQ(d.subsampling, TJSAMP_444);
    ASSERT_FALSE(d.rgb.empty());
    EXPECT_LE(largestDifference(d, image), kJpegTolerance);
    // Only the JFIF header: no Exif or other application segments.
    EXPECT_EQ(jpeg.count("Exif"), 0);
    // After the start-of-image marker, bytes 2 and 3 must be the APP0 marker of the JFIF segment.
    EXPECT_EQ(jpeg.mid(2, 2), QByteArray("\xFF\xE0", 2));
}

TEST(JpegFile, BmpToJpegConvertsBottomUpAndTopDownFiles) {
    QTemporaryDir dir;
    const QImage image = testPicture(13, 9);
    const QString bmp = dir.filePath(QStringLiteral("in.bmp"));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB888).save(bmp, "BMP"));
    QByteArray data = readAll(bmp);
    // Byte 28 holds the bits per pixel, so Qt must have written 24-bit pixels.
    ASSERT_EQ(data.at(28), 24);

    // The same lines top-down: negative height, lines in the opposite order.
    QByteArray topDown = data;
    const std::int32_t negative = -9;
    // Byte 22 holds the height; -9 marks the lines as stored top-down.
    std::memcpy(topDown.data() + 22, &negative, 4);
    // A line of 13 × 3 = 39 bytes is padded to 40, a multiple of 4; pixels start at 54, after the
    // 14- and 40-byte headers.
    const int stride = (13 * 3 + 3) & ~3, offset = 54;
    for (int row = 0; row < 9; ++row)
        topDown.replace(offset + row * stride, stride,
                        data.mid(offset + (8 - row) * stride, stride));
    const QString bmpDown = dir.filePath(QStringLiteral("down.bmp"));
    QFile down(bmpDown);
    ASSERT_TRUE(down.open(QIODevice::WriteOnly));
    down.write(topDown);
    down.close();

    // Both files must give the same picture, so both are compared with the one image.
    for (const QString &source : {bmp, bmpDown}) {
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        QString error;
        ASSERT_TRUE(platform::BmpToJpeg(source, out, 100, &error)) << error.toStdString();
        const Decoded d = decode(readAll(out));
        ASSERT_EQ(d.width, 13);
        ASSERT_EQ(d.height, 9);
        EXPECT_LE(largestDifference(d, image), kJpegTolerance) << source.toStdString();
    }
}

TEST(JpegFile, BmpToJpegRefusesMalformedBitmapsAndLeavesTheTargetAlone) {
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("good.bmp"));
    ASSERT_TRUE(testPicture(8, 4).convertToFormat(QImage::Format_RGB888).save(bmp, "BMP"));
    const QByteArray data = readAll(bmp);
    // Overwrites bytes at an offset and keeps the file's length.
    auto changed = [&](int at, QByteArray bytes) {
        return data.left(at) + bytes + data.mid(at + bytes.size());
    };
    // Offsets: 0 signature, 10 pixel offset, 18 width, 22 height, 28 bits per pixel, 30
    // compression; the huge sizes and the most negative height, whose negation does not fit in 32
    // bits, check the size arithmetic.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty file", QByteArray()},
        {"not a bitmap", changed(0, "XX")},
        {"8 bits a pixel", changed(28, QByteArray("\x08\x00", 2))},
        {"compressed", changed(30, QByteArray("\x01", 1))},
        {"zero height", changed(22, QByteArray(4, '\0'))},
        {"one line short", data.left(data.size() - 1)},
        {"offset past the end", changed(10, QByteArray("\xFF\xFF\x00\x00", 4))},
        {"pixels inside the headers", changed(10, QByteArray("\x10\x00\x00\x00", 4))},
        {"huge height", changed(22, QByteArray("\xFF\xFF\xFF\x3F", 4))},
        {"huge width and height", changed(18, QByteArray("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8))},
        {"most negative height", changed(22, QByteArray("\x00\x00\x00\x80", 4))},
    };
    // The target already holds other bytes, so each refusal can be seen to leave it unchanged.
    const QString target = dir.filePath(QStringLiteral("bild.jpg"));
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old picture");
    existing.close();
    for (const auto &[what, bytes] : cases) {
        const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QString error;
        EXPECT_FALSE(platform::BmpToJpeg(bad, target, 100, &error)) << what;
        // Each error names the source file.
        EXPECT_TRUE(error.contains(QStringLiteral("bad.bmp"))) << what;
        EXPECT_EQ(readAll(target), QByteArray("old picture")) << what;
    }
    QString error;
    EXPECT_FALSE(
        platform::BmpToJpeg(dir.filePath(QStringLiteral("missing.bmp")), target, 100, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.bmp")));
}

TEST(JpegFile, AFailedWriteLeavesTheExistingFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    const QString target = folder + QStringLiteral("/bild.jpg");
    // Creates the folder with bild.jpg holding the old bytes and tries to make it unwritable; ok()
    // reports whether that worked, and without it the test is skipped.
    UnwritableFolder locked(folder, QStringLiteral("bild.jpg"), "old picture");
    if (!locked.ok())
        GTEST_SKIP() << "no way to make a folder unwritable here";

    QImage image = testPicture(4, 4);
    QString error;
    EXPECT_FALSE(platform::writeJpegFile(platform::viewOf(image), target, 100, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("bild.jpg")));
    // The failed write must leave the old content in place.
    EXPECT_EQ(readAll(target), QByteArray("old picture"));
}
