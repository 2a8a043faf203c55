// Runs at scale 1 with the other widget tests, and at 1.5 and 2 in the ctest entries that
// set QT_SCALE_FACTOR.
#include "../../common/ExpectSelection.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr QRgb LabelBack = 0xFFFFFFE1;

// A screen of one colour that nothing of the overlay has.
QImage plainScreen(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(0x20, 0x60, 0xA0));
    return image;
}

class ScaledScreenSelection : public ::testing::Test {
protected:
    void SetUp() override {
        snap::CaptureWidth = 101;
        snap::CaptureHeight = 77;
        snap::HideOnActivate = false;
        ratio = form.devicePixelRatioF();
        const QSize logical = QGuiApplication::primaryScreen()->virtualGeometry().size();
        screen = plainScreen((QSizeF(logical) * ratio).toSize());
        screen.setDevicePixelRatio(ratio);
        form.coverDesktop(screen.rect());
        form.pic->setPicture(screen);
        form.setFramePosition(151, 203);
    }
    void TearDown() override { snap::CaptureWidth = snap::CaptureHeight = 128; }

    void showModalAnd(std::function<void()> whileShown) {
        QTimer::singleShot(0, &form, [whileShown] { whileShown(); });
        form.showModal();
    }
    QImage shown() const {
        return form.pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Logical point of the widget over screen pixel `p`, for the mouse, and back as the
    // window reads it.
    QPoint logical(QPoint p) const { return (QPointF(p) / ratio).toPoint(); }
    QPoint physical(QPoint p) const { return (QPointF(p) * ratio).toPoint(); }

    // The read-out tells the frame's place and size, stands beside it under the hint without
    // touching the frame or its handles, and is painted where it says it is.
    void expectReadoutFor(const QRect &frame, const QImage &image) {
        const QString text = form.pic->readoutText();
        EXPECT_EQ(text, QStringLiteral("X %1, Y %2, %3 × %4 px")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height()));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Quilma – ") + text);
        const QRect readout = form.pic->readoutRect();
        const QRect hint = form.pic->hintRect();
        EXPECT_EQ(readout.topLeft(), hint.bottomLeft() + QPoint(0, 1));
        QRect covered = frame;
        for (int i = 0; i < 4; ++i)
            covered |= selection::handleRect(frame, i);
        EXPECT_FALSE(readout.intersects(covered));
        EXPECT_FALSE(readout.intersects(hint));
        // Painted in its colour at its corners, the screen just outside.
        for (QPoint p :
             {readout.topLeft(), readout.topRight(), readout.bottomLeft(), readout.bottomRight()})
            EXPECT_EQ(image.pixel(p), LabelBack) << p.x() << "," << p.y() << " at " << ratio;
        for (QPoint p : {readout.topRight() + QPoint(1, 0), readout.bottomLeft() + QPoint(0, 1),
                         readout.topLeft() - QPoint(1, 0)})
            EXPECT_EQ(image.pixel(p), screen.pixel(p)) << p.x() << "," << p.y() << " at " << ratio;
        // The frame's inside is the screen's.
        EXPECT_EQ(image.pixel(frame.center()), screen.pixel(frame.center()));
    }

    frmFullScr form;
    QImage screen;
    qreal ratio = 1;
};

TEST_F(ScaledScreenSelection, TheReadOutShowsTheFramesScreenPixelsBesideIt) {
    QImage atStart, afterDrag, afterKey;
    QRect dragged, keyed;
    showModalAnd([&] {
        atStart = shown();
        expectReadoutFor(form.shpBox(), atStart);
        // A drag by whole logical pixels moves the frame by that many screen pixels times
        // the scale.
        const QPoint from = logical(QPoint(151 + 40, 203 + 30));
        const QPoint to = from + QPoint(37, -25);
        QTest::mousePress(form.pic, Qt::LeftButton, {}, from);
        QTest::mouseMove(form.pic, to);
        // While the button is down the read-out follows the frame.
        expectReadoutFor(form.shpBox(), shown());
        QTest::mouseRelease(form.pic, Qt::LeftButton, {}, to);
        dragged = form.shpBox();
        afterDrag = shown();
        expectReadoutFor(dragged, afterDrag);
        QTest::keyClick(&form, Qt::Key_Right, Qt::ShiftModifier);
        keyed = form.shpBox();
        afterKey = shown();
        expectReadoutFor(keyed, afterKey);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    const QPoint from = logical(QPoint(151 + 40, 203 + 30));
    EXPECT_EQ(dragged.topLeft(),
              QPoint(151, 203) + physical(from + QPoint(37, -25)) - physical(from));
    EXPECT_EQ(keyed.topLeft(), dragged.topLeft() + QPoint(10, 0));
    // The old read-out is gone where nothing covers it now.
    const QRect before = QRect(QPoint(0, 0), form.pic->readoutRect().size())
                             .translated(selection::hintPosition(QRect(151, 203, 101, 77)) +
                                         QPoint(0, form.pic->hintRect().height()));
    EXPECT_EQ(afterDrag.pixel(before.topLeft()), screen.pixel(before.topLeft()));
}

} // namespace
