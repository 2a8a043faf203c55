// Runs in the ctest entry widgets.two_screens: two offscreen screens side by side, the second
// scaled by 2 (tests/support/two-screens.json, QT_SCREEN_SCALE_FACTORS); skipped elsewhere.
#include "frmFullScr.h"
#include "snap.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A desktop whose every pixel tells where it is.
QImage placesDesktop(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) << 4 | (y >> 8)));
    return image;
}

class TwoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() != 2 || screens[1]->devicePixelRatio() != 2)
            GTEST_SKIP() << "needs the two screens of widgets.two_screens";
        snap::HideOnActivate = false;
        desktop = placesDesktop(QSize(1440, 600));
        form.coverDesktop(desktop.rect());
        form.pic->setPicture(desktop);
    }

    void showModalAnd(std::function<void()> whileShown) {
        QTimer::singleShot(0, &form, [whileShown] { whileShown(); });
        form.showModal();
    }

    frmFullScr form;
    QImage desktop;
};

TEST_F(TwoScreens, EachMonitorHasAWindowShowingItsPartOfTheDesktopOneToOne) {
    ASSERT_EQ(form.otherScreens().size(), 1u);
    selection::SelectionPicture *second = form.otherScreens().front();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(second->geometry(), QRect(640, 0, 400, 300));
    EXPECT_EQ(second->origin(), QPoint(640, 0));
    QImage first, other;
    showModalAnd([&] {
        EXPECT_TRUE(second->isVisible());
        first = form.pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
        other = second->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(second->isVisible());
    // The frame and its labels stand on the first monitor, near its top-left corner.
    ASSERT_EQ(other.size(), QSize(800, 600));
    EXPECT_EQ(other, desktop.copy(640, 0, 800, 600));
    ASSERT_EQ(first.size(), QSize(640, 480));
    EXPECT_EQ(first.copy(0, 300, 640, 180), desktop.copy(0, 300, 640, 180));
}

TEST_F(TwoScreens, TheFrameIsDraggedInDesktopPixelsFromEitherMonitorAndDrawnAcrossThem) {
    form.setFramePosition(600, 100);
    selection::SelectionPicture *second = form.otherScreens().front();
    QRect fromFirst, fromSecond;
    QImage shown;
    QString readout;
    showModalAnd([&] {
        // On the first monitor, one logical pixel is one desktop pixel.
        QTest::mousePress(form.pic, Qt::LeftButton, {}, QPoint(610, 110));
        QTest::mouseMove(form.pic, QPoint(613, 121));
        QTest::mouseRelease(form.pic, Qt::LeftButton, {}, QPoint(613, 121));
        fromFirst = form.shpBox();
        // On the second, two: logical (40, 80) is desktop pixel (720, 160).
        QTest::mousePress(second, Qt::LeftButton, {}, QPoint(40, 80));
        QTest::mouseMove(second, QPoint(35, 90));
        QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(35, 90));
        fromSecond = form.shpBox();
        readout = form.pic->readoutText();
        shown = second->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_EQ(fromFirst.topLeft(), QPoint(603, 111));
    EXPECT_EQ(fromSecond.topLeft(), QPoint(593, 131));
    EXPECT_EQ(readout, QStringLiteral("X 593, Y 131, 128 × 128 px"));
    // The frame's right border on the second monitor, on the desktop pixels it names.
    const int right = 593 + 127 - 640;
    EXPECT_EQ(shown.pixel(right, 131 + 64), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(right + 1, 131 + 64), desktop.pixel(640 + right + 1, 131 + 64));
    EXPECT_EQ(shown.pixel(right - 1, 131 + 64), desktop.pixel(640 + right - 1, 131 + 64));
}

} // namespace
