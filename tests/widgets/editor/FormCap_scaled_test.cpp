// Run on a scaled screen by the ctest entries that set QT_SCALE_FACTOR; skipped at 1.
#include "FormCap.h"
#include "PictureBox.h"
#include "snap.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000;

// Sizes that are no whole number of logical pixels at 1.5 and 2.
constexpr int Width = 128, Height = 101;

// Every pixel in its own colour, which nothing else in the editor has.
QImage numberedPicture(qreal ratio) {
    // Each colour keeps x in its second-lowest byte and y in its lowest byte; x stays below 128
    // and y below 101, so both fit in one byte, and a colour read back from the window names
    // exactly one picture pixel.
    QImage picture(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, 0xFF5A0000 | QRgb(x) << 8 | QRgb(y));
    // With the ratio set, the picture's logical size becomes Width/ratio by Height/ratio, for
    // example 128 / 1.5 ≈ 85.3 logical pixels wide, so each of its pixels should land on one
    // device pixel.
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// A blank target for the click tests: any pixel that is not white afterwards was painted by the
// click.
QImage whitePicture(qreal ratio) {
    QImage picture(Width, Height, QImage::Format_RGB32);
    picture.fill(White);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// Where the editor's window shows the picture's first pixel, in device pixels.
QPoint pictureOrigin(const QImage &window, QRgb first) {
    // The scan goes row by row and returns the first match; every caller asserts against the {-1,
    // -1} that is returned when no pixel matches.
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            if (window.pixel(x, y) == first)
                return {x, y};
    return {-1, -1};
}

// SetUp skips on an unscaled screen, shows kadO before handing over the capture, and waits until
// the window is exposed, so grab() returns painted content.
class ScaledScreenEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture handed over below is built with this same ratio, so its device size stays
        // Width by Height.
        ratio = editor.devicePixelRatioF();
        if (ratio <= 1)
            GTEST_SKIP() << "needs a scaled screen";
        editor.kadO->show();
        editor.showCapture(numberedPicture(ratio));
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    // grab() renders at the widget's device pixel ratio, so the image is in device pixels;
    // converting to RGB32 makes pixel() comparable with the picture's own format.
    QImage shown() { return editor.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    FormCap editor;
    qreal ratio = 1;
};

} // namespace

TEST_F(ScaledScreenEditor, TheEditorShowsEveryCapturedPixelOnItsOwnScreenPixel) {
    const QImage picture = numberedPicture(ratio);
    const QImage window = shown();
    const QPoint origin = pictureOrigin(window, picture.pixel(0, 0));
    ASSERT_NE(origin, QPoint(-1, -1));
    // Without this check, the loop below would read outside the grabbed image when the picture is
    // cut off.
    ASSERT_TRUE(window.rect().contains(QRect(origin, picture.size())));
    int differing = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            differing += window.pixel(origin + QPoint(x, y)) != picture.pixel(x, y);
    EXPECT_EQ(differing, 0) << "shown at " << origin.x() << "," << origin.y();
}

TEST_F(ScaledScreenEditor, AClickOnAPicturePixelChangesExactlyThatPixel) {
    const QPoint origin = pictureOrigin(shown(), numberedPicture(ratio).pixel(0, 0));
    ASSERT_NE(origin, QPoint(-1, -1));
    // Black in both colour globals and a width of one, so a correct click paints one device pixel
    // and nothing else.
    snap::DrawColor = snap::ColorL = 0x000000;
    snap::PenWidth = 1.0;
    editor.picS->drawWidth = 1;
    // Edge and corner pixels are included: at 127,100 a position rounded the wrong way lands
    // outside the picture or on a neighbour.
    const QPoint pixels[] = {{0, 0},  {1, 1},   {10, 11},        {31, 20},
                             {64, 0}, {0, 100}, {Width - 2, 99}, {Width - 1, Height - 1}};
    // The window system reports a device pixel's corner; other sources may give its middle.
    for (const QPointF within : {QPointF(0, 0), QPointF(0.5, 0.5)})
        for (const QPoint pixel : pixels) {
            // A fresh white picture for each click, so pixels painted by earlier clicks are not
            // counted.
            editor.showCapture(whitePicture(ratio));
            // Device position to logical window position: if origin were 3,3, pixel 10,11 with
            // within 0.5 gives (13.5, 14.5) / 1.5 = (9.0, 9.67) at ratio 1.5.
            const QPointF inWindow = (QPointF(origin + pixel) + within) / ratio;
            // Subtracting picS's offset inside the editor gives surface-local coordinates and
            // keeps the fractional part.
            const QPointF local = inWindow - QPointF(editor.picS->mapTo(&editor, QPoint(0, 0)));
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, local, inWindow, editor.picS->mapToGlobal(local),
                                  Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                // Sent straight to picS, so the fractional position reaches it as computed here,
                // with no rounding by the window system.
                QCoreApplication::sendEvent(editor.picS, &event);
            }
            const QImage painted = editor.picS->image();
            // The surface must keep the picture's device size; a logical size here would mean the
            // picture had been rescaled.
            ASSERT_EQ(painted.size(), QSize(Width, Height));
            int changed = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    changed += painted.pixel(x, y) != White;
            const auto where = testing::Message() << "pixel " << pixel.x() << "," << pixel.y()
                                                  << " clicked at +" << within.x();
            EXPECT_EQ(painted.pixel(pixel), Black) << where;
            EXPECT_EQ(changed, 1) << where;
        }
}

// For each zoom, the colours are checked against the numbered picture first; then clicks on a
// white picture at that same zoom must map back to the picture pixel under the pointer.
TEST_F(ScaledScreenEditor, ZoomedEachPicturePixelFillsItsSquareOfScreenPixelsAndAClickFindsIt) {
    snap::DrawColor = snap::ColorL = 0x000000;
    editor.picS->drawWidth = 1;
    const QImage picture = numberedPicture(ratio);
    // Where the picture starts does not move with the zoom; the grid would hide it.
    const QPoint origin = pictureOrigin(shown(), picture.pixel(0, 0));
    ASSERT_NE(origin, QPoint(-1, -1));
    for (int zoom : {2, 3, 8}) {
        // Each zoom starts again from the unzoomed numbered picture, so zoom steps do not add up.
        editor.showCapture(picture);
        editor.setZoom(zoom);
        const QImage window = shown();
        // The grid from 4 on darkens one line of each square; the rest is the pixel's colour.
        const int grid = zoom >= 4 ? 1 : 0;
        int differing = 0, seen = 0;
        // Only the top-left 12 by 12 picture pixels are checked; at zoom 8 they span 96 by 96
        // device pixels from origin.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                for (int dy = grid; dy < zoom; ++dy)
                    for (int dx = grid; dx < zoom; ++dx) {
                        // Picture pixel x's square starts zoom device pixels per column from
                        // origin; at zoom 3, x = 7 starts at origin.x + 21.
                        const QPoint at = origin + QPoint(x * zoom + dx, y * zoom + dy);
                        // Squares that fall outside the grabbed window are skipped; seen makes
                        // sure that some were still inside.
                        if (!window.rect().contains(at))
                            continue;
                        ++seen;
                        differing += window.pixel(at) != picture.pixel(x, y);
                    }
        EXPECT_GT(seen, 0) << zoom;
        EXPECT_EQ(differing, 0) << "zoom " << zoom;

        for (const QPoint pixel : {QPoint(1, 1), QPoint(7, 9), QPoint(11, 3)})
            for (const QPoint within : {QPoint(0, 0), QPoint(zoom - 1, zoom - 1)}) {
                editor.showCapture(whitePicture(ratio));
                editor.setZoom(zoom);
                // For example, at zoom 8, pixel 7,9 with within 7,7 is origin + (63, 79) device
                // pixels, then divided by ratio to get logical window coordinates.
                const QPointF inWindow = QPointF(origin + pixel * zoom + within) / ratio;
                const QPointF local = inWindow - QPointF(editor.picS->mapTo(&editor, QPoint(0, 0)));
                for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent event(
                        type, local, inWindow, editor.picS->mapToGlobal(local), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
                    QCoreApplication::sendEvent(editor.picS, &event);
                }
                EXPECT_EQ(editor.picS->image().pixel(pixel), Black)
                    << "zoom " << zoom << " pixel " << pixel.x() << "," << pixel.y() << " +"
                    << within.x();
            }
    }
}
