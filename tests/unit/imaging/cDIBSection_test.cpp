/*
 * Tests cDIBSection, a 24-bit pixel buffer with a drawing handle. Scan lines are stored bottom-up
 * in blue, green, red order and padded to a multiple of four bytes. The tests cover sizing, failed
 * and overflowing Create calls, and that ClearUp and a repeated Create keep a consistent state.
 * They also cover copying pictures in and out through platform::ImageDC and PaintPicture,
 * LoadPictureBlt and BitBlt, including clipping and overlapping moves within one buffer.
 */
#include "cDIBSection.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>

namespace {

QImage patternImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 * x + 1, 20 * y + 2, (x + y) % 256));
    return image;
}

// Blue, green, red of the picture pixel (x, y), counting y from the top.
std::array<int, 3> dibPixel(const cDIBSection &dib, int x, int y) {
    const std::uint8_t *p =
        dib.DIBSectionBitsPtr() + (dib.Height() - 1 - y) * dib.BytesPerScanLine() + 3 * x;
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(cDIBSection, ScanLinesAreThreeBytesAPixelRoundedUpToFour) {
    // Each pair is a width and its expected line length. For example, width 5 needs 15 bytes,
    // rounded up to 16, while width 4 already fills exactly 12.
    const std::pair<int, int> cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {640, 1920}};
    for (auto [width, bytes] : cases)
        [&] {
            cDIBSection dib;
            ASSERT_TRUE(dib.Create(width, 3));
            EXPECT_EQ(dib.BytesPerScanLine(), bytes) << "width " << width;
            // The image size is the padded line length times the height of 3.
            EXPECT_EQ(dib.header().biSizeImage, std::uint32_t(bytes * 3));
            EXPECT_EQ(dib.header().biBitCount, 24);
        }();
}

TEST(cDIBSection, CreateOfAnEmptySizeFailsButReportsTheSizeAskedFor) {
    cDIBSection dib;
    // A failed Create still records the width and height passed to it, but leaves no handle, no
    // bitmap and no pixel pointer.
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_EQ(dib.hdc(), nullptr);
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.width(), 0);
    EXPECT_EQ(dib.Height(), 10);
    EXPECT_FALSE(dib.Create(5, -2));
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
}

TEST(cDIBSection, SizesBeyondThe32BitRangeRaiseInsteadOfAllocating) {
    cDIBSection dib;
    EXPECT_THROW(dib.Create(0x7FFFFFFF / 3, 1), std::overflow_error); // 3 × width + 3
    EXPECT_THROW(dib.Create(100000, 100000), std::overflow_error);    // line × height
    EXPECT_EQ(dib.hdc(), nullptr);
    // After the overflow errors the object is still empty, and a normal Create works on it.
    EXPECT_TRUE(dib.Create(2, 2)); // still usable afterwards
}

TEST(cDIBSection, ClearUpReleasesThePixelsButKeepsTheSize) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(7, 5));
    EXPECT_NE(dib.hdc(), nullptr);
    EXPECT_NE(dib.hDib(), 0u);
    dib.ClearUp();
    EXPECT_EQ(dib.hdc(), nullptr);
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(dib.width(), 7);
    EXPECT_EQ(dib.Height(), 5);
}

TEST(cDIBSection, CreateAgainReplacesTheOldBuffer) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(4, 4));
    ASSERT_TRUE(dib.Create(9, 2));
    EXPECT_EQ(dib.width(), 9);
    // Width 9 needs 27 bytes, rounded up to 28, so the new size replaced the old one.
    EXPECT_EQ(dib.BytesPerScanLine(), 28);
}

TEST(cDIBSection, PicturesAreStoredBottomUpInBlueGreenRedOrder) {
    const QImage image = patternImage(5, 3);
    cDIBSection dib;
    dib.CreateFromPicture(image);
    ASSERT_EQ(dib.width(), 5);
    ASSERT_EQ(dib.Height(), 3);
    // Scan line 0 is the picture's bottom row.
    const std::uint8_t *bottomLeft = dib.DIBSectionBitsPtr();
    EXPECT_EQ(bottomLeft[0], qBlue(image.pixel(0, 2)));
    EXPECT_EQ(bottomLeft[1], qGreen(image.pixel(0, 2)));
    EXPECT_EQ(bottomLeft[2], qRed(image.pixel(0, 2)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb c = image.pixel(x, y);
            EXPECT_EQ(dibPixel(dib, x, y), (std::array<int, 3>{qBlue(c), qGreen(c), qRed(c)}));
        }
}

TEST(cDIBSection, PaintPictureCopiesOneToOneAndOnlyNegativeSizesMeanAll) {
    cDIBSection dib;
    dib.CreateFromPicture(patternImage(6, 4));

    platform::ImageDC whole(QImage(8, 8, QImage::Format_RGB32));
    whole.image().fill(Qt::white);
    // With no extra arguments the whole 6 × 4 picture goes to the top left, and the rest of the
    // target stays white.
    dib.PaintPicture(&whole);
    EXPECT_EQ(whole.image().copy(0, 0, 6, 4), patternImage(6, 4));
    EXPECT_EQ(whole.image().pixel(6, 0), qRgb(255, 255, 255));

    platform::ImageDC none(QImage(8, 8, QImage::Format_RGB32));
    none.image().fill(Qt::white);
    // A width of 0 copies nothing. Only a negative size stands for the whole picture.
    dib.PaintPicture(&none, 0, 0, 0, -1);
    EXPECT_EQ(none.image().pixel(0, 0), qRgb(255, 255, 255));

    platform::ImageDC part(QImage(8, 8, QImage::Format_RGB32));
    part.image().fill(Qt::white);
    // Copies a 2 × 1 area from source point (3, 1) to target point (1, 2). Pixels beside and below
    // that area stay white.
    dib.PaintPicture(&part, 1, 2, 2, 1, 3, 1);
    EXPECT_EQ(part.image().pixel(1, 2), patternImage(6, 4).pixel(3, 1));
    EXPECT_EQ(part.image().pixel(2, 2), patternImage(6, 4).pixel(4, 1));
    EXPECT_EQ(part.image().pixel(3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(part.image().pixel(1, 3), qRgb(255, 255, 255));
}

TEST(cDIBSection, LoadPictureBltTakesASourceRectangleToTheTopLeftCorner) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(3, 2));
    platform::ImageDC source(patternImage(6, 6));
    // The area read starts at (2, 3) in the source and has the buffer's own size of 3 × 2.
    dib.LoadPictureBlt(&source, 2, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb c = source.image().pixel(2 + x, 3 + y);
            EXPECT_EQ(dibPixel(dib, x, y), (std::array<int, 3>{qBlue(c), qGreen(c), qRed(c)}));
        }
}

TEST(cDIBSection, TransfersWithAnEmptyBufferDoNothing) {
    // This buffer was never created, so both directions must leave the target untouched.
    cDIBSection dib;
    platform::ImageDC target(QImage(4, 4, QImage::Format_RGB32));
    target.image().fill(Qt::red);
    dib.PaintPicture(&target);
    dib.LoadPictureBlt(&target);
    EXPECT_EQ(target.image().pixel(0, 0), qRgb(255, 0, 0));
}

TEST(cDIBSection, RandomiseBitsMakesGreyOrBlueFreeNoiseAndLeavesPadding) {
    for (bool grey : {true, false}) {
        cDIBSection dib;
        // Padding bytes are marked with 0xAB, and RandomiseBits must leave them alone.
        ASSERT_TRUE(dib.Create(5, 40)); // 15 bytes of pixels, 1 of padding a line
        std::uint8_t *bits = dib.DIBSectionBitsPtr();
        for (int y = 0; y < 40; ++y)
            bits[y * 16 + 15] = 0xAB;
        dib.RandomiseBits(grey);
        std::set<int> values;
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(bits[y * 16 + 15], 0xAB);
            for (int x = 0; x < 5; ++x) {
                const std::uint8_t *p = bits + y * 16 + 3 * x;
                if (grey) {
                    EXPECT_EQ(p[0], p[1]);
                    EXPECT_EQ(p[1], p[2]);
                } else {
                    EXPECT_EQ(p[0], 0);
                }
                values.insert(p[1]);
            }
        }
        // 200 pixels with more than 50 different green values rules out a constant or nearly
        // constant fill.
        EXPECT_GT(values.size(), 50u) << "not noise";
    }
}

TEST(BitBlt, OverlappingMovesWithinOnePictureKeepTheSource) {
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, -1}, {0, 2}, {2, 0}}) {
        cDIBSection dib;
        const QImage image = patternImage(8, 8);
        dib.CreateFromPicture(image);
        // Source and target are the same buffer, shifted by one or two pixels. The result must
        // equal the original block, as if it had been copied through a temporary.
        platform::BitBlt(dib.hdc(), 2 + dx, 2 + dy, 4, 4, dib.hdc(), 2, 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const QRgb c = image.pixel(2 + x, 2 + y);
                EXPECT_EQ(dibPixel(dib, 2 + dx + x, 2 + dy + y),
                          (std::array<int, 3>{qBlue(c), qGreen(c), qRed(c)}))
                    << dx << "," << dy;
            }
    }
}

TEST(BitBlt, ClipsToBothPicturesAndRejectsUnknownOperations) {
    platform::ImageDC source(patternImage(4, 4));
    platform::ImageDC target(QImage(4, 4, QImage::Format_RGB32));
    target.image().fill(Qt::white);
    // A target origin of (-1, -1) moves the copied area by one pixel, so target (0, 0) gets source
    // (1, 1). Target (3, 3) would need source (4, 4), which lies outside the source.
    EXPECT_TRUE(platform::BitBlt(&target, -1, -1, 10, 10, &source, 0, 0));
    EXPECT_EQ(target.image().pixel(0, 0), source.image().pixel(1, 1));
    EXPECT_EQ(target.image().pixel(2, 2), source.image().pixel(3, 3));
    EXPECT_EQ(target.image().pixel(3, 3), qRgb(255, 255, 255)); // no source there
    // An unrecognised raster operation code makes BitBlt return false. So does a target area that
    // lies entirely outside the 4 × 4 target.
    EXPECT_FALSE(platform::BitBlt(&target, 0, 0, 2, 2, &source, 0, 0, 0x12345678));
    EXPECT_FALSE(platform::BitBlt(&target, 5, 5, 2, 2, &source, 0, 0));
}
