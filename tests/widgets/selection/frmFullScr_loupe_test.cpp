// Runs at scale 1 with the other widget tests, and at 1.5 and 2 in the ctest entries that
// set QT_SCALE_FACTOR.
#include "../TemporaryConfigHome.h"
#include "Settings.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace selection;

constexpr QRgb LabelBack = 0xFFFFFFE1;

// Every pixel of a neighbourhood differs: red x, green y (modulo 256), blue x + y.
QImage gradientScreen(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    return image;
}

class ScaledScreenLoupe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        snap::CaptureWidth = 101;
        snap::CaptureHeight = 77;
        snap::HideOnActivate = false;
        form = std::make_unique<frmFullScr>();
        ratio = form->devicePixelRatioF();
        const QSize logical = QGuiApplication::primaryScreen()->virtualGeometry().size();
        screen = gradientScreen((QSizeF(logical) * ratio).toSize());
        screen.setDevicePixelRatio(ratio);
        form->coverDesktop(screen.rect());
        form->pic->setPicture(screen);
        form->setFramePosition(301, 203);
    }
    void TearDown() override { snap::CaptureWidth = snap::CaptureHeight = 128; }

    void showModalAnd(std::function<void()> whileShown) {
        QTimer::singleShot(0, form.get(), [whileShown] { whileShown(); });
        form->showModal();
    }
    QImage shown() const {
        return form->pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The logical point whose screen pixel the window reads, and that pixel.
    QPoint logical(QPoint p) const { return (QPointF(p) / ratio).toPoint(); }
    QPoint physical(QPoint p) const { return (QPointF(p) * ratio).toPoint(); }

    // The loupe on `image` shows the screen around `centre` enlarged pixel by pixel, the
    // colour of `centre` under it, and keeps off the frame and its handles.
    void expectLoupeAt(const QPoint &centre, const QImage &image) {
        ASSERT_EQ(form->pic->loupeCentre(), centre);
        const QRect loupe = form->pic->loupeRect();
        ASSERT_EQ(loupe.size(), QSize(LoupeSpan * LoupeZoom + 2, LoupeSpan * LoupeZoom + 2));
        const QPoint first = centre - QPoint(LoupeSpan / 2, LoupeSpan / 2);
        const int middle = LoupeSpan / 2;
        int wrong = 0;
        for (int j = 0; j < LoupeSpan; ++j)
            for (int i = 0; i < LoupeSpan; ++i) {
                // The crosshair runs through the middle row and column and rings the middle.
                const bool crossed = std::abs(i - middle) <= 1 || std::abs(j - middle) <= 1;
                if (crossed && !(i == middle && j == middle))
                    continue;
                const QRgb expected = screen.pixel(first + QPoint(i, j));
                for (int y = 0; y < LoupeZoom; ++y)
                    for (int x = 0; x < LoupeZoom; ++x)
                        wrong += image.pixel(loupe.topLeft() + QPoint(1, 1) +
                                             QPoint(i, j) * LoupeZoom + QPoint(x, y)) != expected;
            }
        EXPECT_EQ(wrong, 0) << "at " << ratio;
        EXPECT_EQ(form->pic->loupeText(),
                  QStringLiteral("#%1")
                      .arg(screen.pixel(centre) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                      .toUpper());
        const QRect label = form->pic->loupeLabelRect();
        EXPECT_EQ(label.topLeft(), loupe.bottomLeft() + QPoint(0, 1));
        for (QPoint p :
             {label.topLeft(), label.topRight(), label.bottomLeft(), label.bottomRight()})
            EXPECT_EQ(image.pixel(p), LabelBack) << p.x() << "," << p.y() << " at " << ratio;
        const QRect frame = form->shpBox();
        const QRect handles =
            frame.adjusted(-HandleSize / 2, -HandleSize / 2, HandleSize / 2, HandleSize / 2);
        EXPECT_FALSE(loupe.intersects(handles));
        EXPECT_FALSE(label.intersects(handles));
    }

    TemporaryConfigHome config;
    std::unique_ptr<frmFullScr> form;
    QImage screen;
    qreal ratio = 1;
};

TEST_F(ScaledScreenLoupe, ItEnlargesThePixelsAtThePointerOrTheDraggedCornerAndStaysOffThePicture) {
    EXPECT_FALSE(form->pic->loupe());
    QImage atPointer, whileDragging;
    QPoint pointer, corner;
    QRect loupeShown;
    showModalAnd([&] {
        // Hovering, no button down: the loupe looks at the pointer, also where it went
        // before the loupe was switched on.
        pointer = physical(logical(QPoint(150, 120)));
        QTest::mouseMove(form->pic, logical(QPoint(150, 120)));
        QTest::keyClick(form.get(), Qt::Key_L);
        atPointer = shown();
        expectLoupeAt(pointer, atPointer);
        loupeShown = form->pic->loupeRect();
        // Over the frame: it still looks at the pointer but stands beside the frame.
        const QPoint inside = logical(QPoint(301 + 50, 203 + 40));
        QTest::mouseMove(form->pic, inside);
        expectLoupeAt(physical(inside), shown());
        loupeShown |= form->pic->loupeRect();
        // Dragging: at the frame's corner nearest to the pointer, which here is its
        // bottom-right one.
        const QPoint from = logical(QPoint(301 + 80, 203 + 60));
        QTest::mousePress(form->pic, Qt::LeftButton, {}, from);
        QTest::mouseMove(form->pic, from + QPoint(30, 20));
        corner = form->shpBox().bottomRight();
        whileDragging = shown();
        expectLoupeAt(corner, whileDragging);
        loupeShown |= form->pic->loupeRect();
        QTest::mouseRelease(form->pic, Qt::LeftButton, {}, from + QPoint(30, 20));
        QTest::keyClick(form.get(), Qt::Key_Return);
    });
    EXPECT_TRUE(snap::RegionConfirmed);
    // The frozen screen that the capture copies from has none of it.
    EXPECT_EQ(form->pic->picture().copy(loupeShown), screen.copy(loupeShown));
    const QRect framed(snap::SelLeft, snap::SelTop, snap::SelWidth, snap::SelHeight);
    EXPECT_EQ(form->pic->picture().copy(framed), screen.copy(framed));
}

TEST_F(ScaledScreenLoupe, LSwitchesItAndTheNextRunKeepsIt) {
    QImage on, off;
    QRect loupe;
    showModalAnd([&] {
        QTest::mouseMove(form->pic, logical(QPoint(150, 120)));
        QTest::keyClick(form.get(), Qt::Key_L);
        loupe = form->pic->loupeRect();
        on = shown();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    EXPECT_TRUE(form->pic->loupe());
    EXPECT_TRUE(settings::readLoupe());
    EXPECT_NE(on.copy(loupe), screen.copy(loupe).convertToFormat(QImage::Format_RGB32));

    frmFullScr next;
    EXPECT_TRUE(next.pic->loupe());
    form = nullptr;
    form.reset(new frmFullScr);
    form->coverDesktop(screen.rect());
    form->pic->setPicture(screen);
    form->setFramePosition(301, 203);
    showModalAnd([&] {
        QTest::keyClick(form.get(), Qt::Key_L);
        off = shown();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    EXPECT_FALSE(form->pic->loupe());
    EXPECT_FALSE(settings::readLoupe());
    // Nothing of it left on the screen.
    const QImage plain = screen.convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {loupe.topLeft(), loupe.center(), loupe.bottomRight()})
        EXPECT_EQ(off.pixel(p), plain.pixel(p)) << p.x() << "," << p.y();
}

} // namespace
