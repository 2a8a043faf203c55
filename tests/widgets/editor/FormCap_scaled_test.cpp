// Run on a scaled screen by the ctest entries that set QT_SCALE_FACTOR; skipped at 1.
#include "FormCap.h"
#include "PictureBox.h"
#include "snap.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Marker = 0xFFFF0000;

// Where on the editor's window, in device pixels, the picture's pixel (x, y) is shown: the
// only marker pixel of a white picture.
QPoint shownAt(FormCap &editor, int x, int y) {
    const qreal ratio = editor.picS->image().devicePixelRatio();
    QImage picture(60, 48, QImage::Format_RGB32);
    picture.fill(White);
    picture.setPixel(x, y, Marker);
    picture.setDevicePixelRatio(ratio);
    editor.picS->setPicture(picture);
    const QImage window = editor.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int wy = 0; wy < window.height(); ++wy)
        for (int wx = 0; wx < window.width(); ++wx)
            if (window.pixel(wx, wy) == Marker)
                return {wx, wy};
    return {-1, -1};
}

} // namespace

TEST(ScaledScreen, AClickOnAPicturePixelChangesExactlyThatPixel) {
    FormCap editor;
    const qreal ratio = editor.devicePixelRatioF();
    if (ratio <= 1)
        GTEST_SKIP() << "needs a scaled screen";
    snap::DrawColor = snap::ColorL = 0x000000;
    snap::PenWidth = 1.0;
    editor.picS->drawWidth = 1;
    QImage start(60, 48, QImage::Format_RGB32);
    start.fill(White);
    start.setDevicePixelRatio(ratio);
    const QSize size = start.deviceIndependentSize().toSize();
    editor.picS->resize(size);
    editor.kadO->resize(size);
    editor.kadI->resize(size);
    editor.kadO->show();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    for (const QPoint pixel : {QPoint(0, 0), QPoint(1, 1), QPoint(10, 11), QPoint(31, 20),
                               QPoint(58, 46), QPoint(59, 47)}) {
        const QPoint device = shownAt(editor, pixel.x(), pixel.y());
        ASSERT_NE(device, QPoint(-1, -1)) << "pixel " << pixel.x() << "," << pixel.y();
        // The middle of that device pixel, as the window system reports it.
        const QPointF inWindow = (QPointF(device) + QPointF(0.5, 0.5)) / ratio;
        const QPointF local = inWindow - QPointF(editor.picS->mapTo(&editor, QPoint(0, 0)));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, local, inWindow, editor.picS->mapToGlobal(local), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor.picS, &event);
        }
        const QImage painted = editor.picS->image();
        int changed = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                changed += painted.pixel(x, y) != White;
        EXPECT_EQ(painted.pixel(pixel), Black) << "pixel " << pixel.x() << "," << pixel.y();
        EXPECT_EQ(changed, 1) << "pixel " << pixel.x() << "," << pixel.y();
    }
}
