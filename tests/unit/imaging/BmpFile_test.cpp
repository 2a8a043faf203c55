/*
 * Checks readBmpFile and writeBmpFile against cDIBSection. A written file has the 14-byte file
 * header, the 40-byte info header and 24 bits per pixel, then the DIB's bytes as they are, padding
 * included, and reading gives the same bytes back. Files from Qt read and write back the same
 * picture, and top-down files are read into the DIB's bottom-up line order. Malformed or missing
 * files fail with a reason.
 */
#include "BmpFile.h"
#include "cDIBSection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>

namespace {

// A 5 × 3 picture: 15 pixel bytes and 1 padding byte a scan line.
void paintSmall(cDIBSection &dib) {
    // biSizeImage counts the padding, 3 lines of 16 bytes; i * 7 + 1 with odd 7 gives each of the
    // 48 bytes a different value, so a shifted or swapped line shows.
    ASSERT_TRUE(dib.Create(5, 3));
    for (std::uint32_t i = 0; i < dib.header().biSizeImage; ++i)
        dib.DIBSectionBitsPtr()[i] = std::uint8_t(i * 7 + 1);
}

QByteArray bytesOf(const cDIBSection &dib) {
    // The bytes include each line's padding, so the padding too must survive writing and reading.
    return {reinterpret_cast<const char *>(dib.DIBSectionBitsPtr()),
            qsizetype(dib.header().biSizeImage)};
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(BmpFile, WritesHeadersAndBottomUpLinesAndReadsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.bmp"));
    cDIBSection picture, back;
    paintSmall(picture);
    ASSERT_TRUE(writeBmpFile(path, picture));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // 14 + 40 header bytes and 3 lines of 16 bytes make 102.
    ASSERT_EQ(data.size(), 14 + 40 + 3 * 16);
    EXPECT_EQ(data.left(2), QByteArray("BM"));
    EXPECT_EQ(data.at(10), 54); // pixels start after both headers
    // Byte 14 starts the info header with its own size, 40.
    EXPECT_EQ(data.at(14), 40);
    // Bits per pixel at byte 28.
    EXPECT_EQ(data.at(28), 24);
    // The DIB's lines are written in their stored order, so the file holds the bottom line first.
    EXPECT_EQ(data.mid(54), bytesOf(picture));

    ASSERT_TRUE(readBmpFile(path, back));
    EXPECT_EQ(back.width(), 5);
    EXPECT_EQ(back.Height(), 3);
    EXPECT_EQ(bytesOf(back), bytesOf(picture));
}

TEST(BmpFile, AgreesWithQtsReaderAndWriter) {
    QTemporaryDir dir;
    QImage image(6, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 10 * x + y));
    const QString byQt = dir.filePath(QStringLiteral("qt.bmp"));
    ASSERT_TRUE(image.save(byQt, "BMP"));

    cDIBSection picture;
    ASSERT_TRUE(readBmpFile(byQt, picture));
    const QString ours = dir.filePath(QStringLiteral("ours.bmp"));
    ASSERT_TRUE(writeBmpFile(ours, picture));
    // Six pixels of 3 bytes pad to 20 a line; the picture must come out of both round trips
    // unchanged.
    EXPECT_EQ(QImage(ours).convertToFormat(QImage::Format_RGB888), image);
}

TEST(BmpFile, ReadsTopDownFilesIntoBottomUpLines) {
    QTemporaryDir dir;
    cDIBSection picture, back;
    paintSmall(picture);
    const QString path = dir.filePath(QStringLiteral("down.bmp"));
    ASSERT_TRUE(writeBmpFile(path, picture));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    file.close();
    // Height -3 and the lines in the opposite order.
    const std::int32_t negative = -3;
    // The height at byte 22 becomes -3, marking the lines as top-down.
    std::memcpy(data.data() + 22, &negative, 4);
    const QByteArray lines = data.mid(54);
    for (int row = 0; row < 3; ++row)
        data.replace(54 + 16 * row, 16, lines.mid(16 * (2 - row), 16));
    writeFile(path, data);

    ASSERT_TRUE(readBmpFile(path, back));
    EXPECT_EQ(back.Height(), 3);
    // The DIB holds the lines bottom-up again, so its bytes match the original's.
    EXPECT_EQ(bytesOf(back), bytesOf(picture));
}

TEST(BmpFile, RefusesWhatItCannotReadWithAReason) {
    QTemporaryDir dir;
    cDIBSection picture;
    paintSmall(picture);
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    ASSERT_TRUE(writeBmpFile(good, picture));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();

    auto changed = [&](int at, QByteArray bytes) {
        return data.left(at) + bytes + data.mid(at + bytes.size());
    };
    // Pixel offsets 0, 13 and 53 all point before the end of the 54 header bytes; 20 bytes end
    // inside the info header.
    const std::pair<const char *, QByteArray> cases[] = {
        {"not a bitmap", changed(0, "XX")},
        {"32 bits a pixel", changed(28, QByteArray("\x20\x00", 2))},
        {"run-length compressed", changed(30, QByteArray("\x01", 1))},
        {"no width", changed(18, QByteArray(4, '\0'))},
        {"cut short", data.left(data.size() - 1)},
        {"only a header", data.left(20)},
        {"pixels at offset 0", changed(10, QByteArray(4, '\0'))},
        {"pixels at offset 13", changed(10, QByteArray("\x0d\0\0\0", 4))},
        {"pixels at offset 53", changed(10, QByteArray("\x35\0\0\0", 4))},
    };
    for (const auto &[what, bytes] : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.bmp"));
        writeFile(path, bytes);
        cDIBSection target;
        QString error;
        EXPECT_FALSE(readBmpFile(path, target, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
    QString error;
    EXPECT_FALSE(readBmpFile(dir.filePath(QStringLiteral("missing.bmp")), picture, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.bmp")));
    cDIBSection empty;
    // A DIB that was never created has nothing to write, so writing fails.
    EXPECT_FALSE(writeBmpFile(dir.filePath(QStringLiteral("empty.bmp")), empty, &error));
}
