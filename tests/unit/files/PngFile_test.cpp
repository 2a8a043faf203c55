/*
 * Checks PNG saving. A picture written by writePngFile and read back by Qt must match pixel for
 * pixel, with no alpha channel. encodePng must write a picture's real pixels whatever its device
 * pixel ratio, and a failed save must keep the existing file and give a reason.
 */
#include "../../common/UnwritableFolder.h"
#include "PngFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Every channel varies from pixel to pixel, so any rounding or channel swap shows.
QImage testPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y) % 256, (y * 53 + 3 * x) % 256, (x ^ y) % 256));
    return image;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PngFile, ASavedPictureReadsBackPixelForPixel) {
    QTemporaryDir dir;
    // Sizes from a single pixel up to widths that are not multiples of anything round.
    const QSize sizes[] = {{1, 1}, {3, 7}, {240, 320}, {257, 13}};
    for (const QSize size : sizes) {
        QImage picture = testPicture(size);
        const QString path = dir.filePath(QStringLiteral("bild.png"));
        QString error;
        ASSERT_TRUE(platform::writePngFile(picture, path, &error)) << error.toStdString();
        const QImage read(path, "png");
        ASSERT_EQ(read.size(), size);
        // The RGB32 source has no alpha, and the saved file must not add one.
        EXPECT_FALSE(read.hasAlphaChannel());
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture) << size.width();
    }
}

TEST(PngFile, APictureOfAScaledScreenIsSavedAtItsPhysicalPixels) {
    QImage picture = testPicture({20, 10});
    // A ratio of 2 makes the picture 10 × 5 in logical units; the file must still hold its 20 × 10
    // pixels.
    picture.setDevicePixelRatio(2);
    QByteArray png;
    ASSERT_TRUE(platform::encodePng(picture, png));
    QImage read;
    ASSERT_TRUE(read.loadFromData(png, "png"));
    EXPECT_EQ(read.size(), QSize(20, 10));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), testPicture({20, 10}));
}

TEST(PngFile, AFailedSaveLeavesTheExistingFileAsItWasAndSaysWhy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("fest"));
    const QString path = folder + QStringLiteral("/bild.png");
    UnwritableFolder locked(folder, QStringLiteral("bild.png"), "old picture");
    QString error;
    // A null picture fails before the folder matters, so this runs even where the folder cannot be
    // locked; the error names PNG.
    EXPECT_FALSE(platform::writePngFile(QImage(), path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("PNG"))) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old picture"));
    if (!locked.ok())
        GTEST_SKIP() << "no way to make a folder unwritable here";
    error.clear();
    EXPECT_FALSE(platform::writePngFile(testPicture({4, 4}), path, &error));
    // The error names the full target path.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old picture"));
}
