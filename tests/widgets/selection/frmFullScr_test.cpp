/*
 * Drives the full-screen selection window through its modal loop with synthetic mouse and key
 * events, then checks the frame it leaves in the shared snap globals and in the painted picture.
 * Each fixture test paints a gradient desktop into the window's picture and places a 128 × 160
 * frame at (100, 200). Its checks run from a zero-delay timer inside the modal call, and a key
 * that ends the selection hands control back to the test. Message boxes are recorded instead of
 * shown, and TearDown restores the pointer, handler and capture size because later tests read the
 * same globals. Two stand-alone tests cover a start-up that never shows the window and the desktop
 * grab that fills it.
 */
#include "../../common/ExpectSelection.h"
#include "FormHelpers.h"
#include "GrabDesktop.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "ScreenGrabber.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A screen whose pixel (x, y) has red x and green y (both modulo 256).
QImage gradientScreen(const QSize &size) {
    // Within any 256 × 256 block every pixel differs, so a repainted spot can be compared with the
    // screen pixel at the same place.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x40));
    return image;
}

// The tests expect the grabbed window to match an image of this size pixel for pixel.
QSize screenSize() {
    return QGuiApplication::primaryScreen()->virtualGeometry().size();
}

class FullScreenSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // With the position set below, the frame spans columns 100 to 227 and rows 200 to 359;
        // every coordinate in the tests derives from that.
        snap::CaptureWidth = 128;
        snap::CaptureHeight = 160;
        snap::HideOnActivate = false;
        snap::RegionConfirmed = false;
        // Each request is recorded and answered OK at once, so a box such as the F1 help neither
        // blocks the modal loop nor goes uncounted.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            messages.push_back(r);
            return int(platform::vbOK);
        });
        screen = gradientScreen(screenSize());
        form.coverDesktop(screen.rect());
        form.pic->setPicture(screen);
        form.setFramePosition(100, 200);
    }
    void TearDown() override {
        platform::setMessageBoxHandler({});
        platform::setScreenMousePointer(platform::vbDefault);
        snap::CaptureWidth = snap::CaptureHeight = 128;
    }

    // Shows the window modally; `whileShown` runs inside the modal loop.
    void showModalAnd(std::function<void()> whileShown) {
        // The zero-delay timer fires from the event loop that showModal runs, so whileShown acts
        // on the shown window; shownWhileModal records that for the Enter/Esc test.
        QTimer::singleShot(0, &form, [this, whileShown] {
            shownWhileModal = form.isVisible();
            whileShown();
        });
        const ModalWatchdog watchdog;
        form.showModal();
    }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(form.pic, Qt::LeftButton, {}, from);
        // The midpoint move gives the window one move event before the last, so every drag arrives
        // in two steps.
        QTest::mouseMove(form.pic, (from + to) / 2);
        QTest::mouseMove(form.pic, to);
        QTest::mouseRelease(form.pic, Qt::LeftButton, {}, to);
    }

    void expectSelection(int left, int top) { ::expectSelection(form.shpBox(), left, top); }

    frmFullScr form;
    QImage screen;
    std::vector<platform::MessageBoxRequest> messages;
    bool shownWhileModal = false;
};

TEST_F(FullScreenSelection, ShowsTheFrozenScreenOneToOneWithFrameHandlesAndHint) {
    QImage shown;
    showModalAnd([&] {
        shown = form.pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    ASSERT_EQ(shown.size(), screen.size());
    // Columns 100 and 227 and rows 200 and 359 are the frame's outermost pixels; the pixels one
    // step inside and outside show the screen, so the border is one pixel wide.
    const QRgb red = qRgb(255, 0, 0);
    // Border on the frame's outermost pixels, the screen inside and outside it.
    EXPECT_EQ(shown.pixel(100, 260), red);
    EXPECT_EQ(shown.pixel(227, 260), red);
    EXPECT_EQ(shown.pixel(150, 200), red);
    EXPECT_EQ(shown.pixel(150, 359), red);
    for (QPoint p : {QPoint(101, 260), QPoint(226, 340), QPoint(99, 260), QPoint(228, 300),
                     QPoint(400, 100), QPoint(5, 700)})
        EXPECT_EQ(shown.pixel(p), screen.pixel(p)) << p.x() << "," << p.y();
    // Handle 2 centred on the corner one past the frame: black rim, white inside.
    EXPECT_EQ(shown.pixel(223, 355), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(228, 360), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(232, 364), qRgb(0, 0, 0));
    // The hint starts at right + 5, bottom + 5.
    EXPECT_EQ(shown.pixel(233, 365), qRgb(255, 255, 225));
    EXPECT_EQ(shown.pixel(232, 370), screen.pixel(232, 370));
    EXPECT_EQ(shown.pixel(235, 364), screen.pixel(235, 364));
}

TEST_F(FullScreenSelection, BorderIsDottedWhileAButtonIsDown) {
    const auto redOnTopLine = [this] {
        const QImage shown = form.pic->grab().toImage();
        int red = 0; // between the handles
        for (int x = 105; x < 223; ++x)
            red += shown.pixel(x, 200) == qRgb(255, 0, 0);
        return red;
    };
    showModalAnd([&] {
        // Columns 105 to 222 are 118 pixels clear of the corner handles. With a button down, even
        // one pressed outside the frame, every second pixel is red (59). After release all 118
        // are.
        QTest::mousePress(form.pic, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(redOnTopLine(), 59);
        QTest::mouseRelease(form.pic, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(redOnTopLine(), 118);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
}

TEST_F(FullScreenSelection, DragMovesTheFrameWithTheFourWayPointer) {
    QImage shown;
    showModalAnd([&] {
        // (150, 250) lies inside the frame, so the press grabs it. The move to (190, 230) is (+40,
        // −20) and gives (140, 180), while snap::SelLeft keeps 100 until the drag ends.
        QTest::mousePress(form.pic, Qt::LeftButton, {}, QPoint(150, 250));
        EXPECT_EQ(form.cursor().shape(), Qt::SizeAllCursor);
        QTest::mouseMove(form.pic, QPoint(190, 230));
        EXPECT_EQ(form.shpBox().topLeft(), QPoint(140, 180));
        EXPECT_EQ(snap::SelLeft, 100);
        // This move is (−29, +50) from the press point, so the frame ends at (71, 250), and its
        // old left border at x 100 must be painted over.
        QTest::mouseMove(form.pic, QPoint(121, 300));
        QTest::mouseRelease(form.pic, Qt::LeftButton, {}, QPoint(121, 300));
        EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
        shown = form.pic->grab().toImage();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    expectSelection(71, 250);
    EXPECT_EQ(shown.pixel(71, 300), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(100, 300), screen.pixel(100, 300)) << "old border repainted";
}

TEST_F(FullScreenSelection, PressOnTheBorderOrOutsideMovesNothing) {
    showModalAnd([this] {
        // (100, 250) is on the left border, (228, 250) and (150, 360) are one pixel past the right
        // and bottom edges, and (30, 30) is far outside; none of them starts a drag.
        for (QPoint p : {QPoint(100, 250), QPoint(228, 250), QPoint(150, 360), QPoint(30, 30)}) {
            drag(p, p + QPoint(50, 40));
            expectSelection(100, 200);
            EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
        }
        QTest::keyClick(&form, Qt::Key_Return);
    });
    expectSelection(100, 200);
}

TEST_F(FullScreenSelection, EnterConfirmsAndEscCancelsAfterADrag) {
    struct Case {
        Qt::Key key;
        bool confirmed;
        int pointer; // Enter leaves the hourglass for the caller
    } cases[] = {
        {Qt::Key_Return, true, platform::vbHourglass},
        {Qt::Key_Enter, true, platform::vbHourglass},
        {Qt::Key_Escape, false, platform::vbDefault},
    };
    for (const Case &c : cases) {
        // Set to the opposite of the expected result so the assertion proves the key wrote it.
        snap::RegionConfirmed = !c.confirmed;
        form.setFramePosition(100, 200);
        QSignalSpy restored(&form, &frmFullScr::restoreMainWindow);
        showModalAnd([&] {
            // The drag is (+30, −40) from (100, 200), so every case ends at (130, 160); Escape
            // keeps the moved frame too.
            drag(QPoint(150, 250), QPoint(180, 210));
            QTest::keyClick(&form, c.key);
        });
        EXPECT_TRUE(shownWhileModal);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(snap::RegionConfirmed, c.confirmed);
        expectSelection(130, 160);
        EXPECT_EQ(platform::screenMousePointer(), c.pointer);
        EXPECT_EQ(restored.count(), 1);
    }
}

TEST_F(FullScreenSelection, EnterAtOnceGivesTheStartPosition) {
    showModalAnd([this] { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_TRUE(snap::RegionConfirmed);
    expectSelection(100, 200);
}

TEST_F(FullScreenSelection, ShowingPutsThePointersBackToDefault) {
    platform::setScreenMousePointer(platform::vbHourglass);
    int pointerWhileShown = -1;
    showModalAnd([&] {
        pointerWhileShown = platform::screenMousePointer();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(pointerWhileShown, platform::vbDefault);
}

TEST_F(FullScreenSelection, KeysMoveTheFrameAndF1ExplainsThem) {
    showModalAnd([this] {
        QTest::keyClick(&form, Qt::Key_Right);
        QTest::keyClick(&form, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&form, Qt::Key_PageUp);
        QTest::keyClick(&form, Qt::Key_F1);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    // Right, Shift+Down and Page Up together take (100, 200) to (102, 209). The F1 box is answered
    // by the handler and leaves the window up for the final Return.
    expectSelection(102, 209);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, platform::vbOKOnly);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Pfeiltasten")));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Enter übernimmt")));
}

TEST_F(FullScreenSelection, GOpensAFieldWhereTheFramesPlaceIsTyped) {
    const auto typeIn = [this](const char *text, Qt::Key end) {
        // G opens the field holding the frame's current "x,y" selected, so the typed text replaces
        // it.
        QTest::keyClick(&form, Qt::Key_G);
        QLineEdit *field = form.positionField();
        EXPECT_TRUE(field && field->isVisible());
        if (!field)
            return;
        EXPECT_EQ(field->text(),
                  QStringLiteral("%1,%2").arg(form.shpBox().x()).arg(form.shpBox().y()));
        QTest::keyClicks(field, QString::fromUtf8(text)); // replaces the selected text
        QTest::keyClick(field, end);
    };
    const QSize desktop = screen.size();
    bool stillShown = false, fieldOpenAfterNonsense = false;
    showModalAnd([&] {
        typeIn("300, 150", Qt::Key_Return);
        EXPECT_EQ(form.shpBox().topLeft(), QPoint(300, 150));
        EXPECT_FALSE(form.positionField()->isVisible());
        // Out-of-range input is clamped: x stops where the 128-wide frame still fits the desktop,
        // and −4 becomes 0.
        typeIn("99999,-4", Qt::Key_Return);
        EXPECT_EQ(form.shpBox().topLeft(), QPoint(desktop.width() - 128, 0));
        typeIn("10,10", Qt::Key_Escape);
        EXPECT_EQ(form.shpBox().topLeft(), QPoint(desktop.width() - 128, 0));
        // Text that is no position keeps the field open until Escape closes it; neither key in the
        // field ends the selection.
        typeIn("zehn", Qt::Key_Return);
        fieldOpenAfterNonsense = form.positionField()->isVisible();
        QTest::keyClick(form.positionField(), Qt::Key_Escape);
        stillShown = form.isVisible();
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_TRUE(fieldOpenAfterNonsense);
    EXPECT_TRUE(stillShown) << "Enter and Esc in the field do not end the selection";
    EXPECT_TRUE(snap::RegionConfirmed);
    expectSelection(desktop.width() - 128, 0);
}

TEST_F(FullScreenSelection, CaptureSizeChangeTakesEffectOnTheNextShowing) {
    // Set before showing, the size applies to this showing: SelRight is 100 + 240 = 340.
    snap::CaptureWidth = 240;
    snap::CaptureHeight = 320;
    showModalAnd([this] { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_EQ(form.shpBox(), QRect(100, 200, 240, 320));
    EXPECT_EQ(snap::SelRight, 340);
    EXPECT_EQ(snap::SelHeight, 320);
}

// Counts Show events and returns false, so every event still reaches the window.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == QEvent::Show;
        return false;
    }
};

TEST(FullScreenSelectionStartUp, FirstActivationWithHideOnActivateNeverShowsTheWindow) {
    snap::CaptureWidth = snap::CaptureHeight = 128;
    // With HideOnActivate set, showModal places the frame and returns without showing and without
    // emitting restoreMainWindow. SelLeft and SelWidth start at −1 so the test sees them written:
    // left 30, bottom 40 + 128 = 168, width 128.
    snap::HideOnActivate = true;
    snap::RegionConfirmed = true;
    snap::SelLeft = snap::SelWidth = -1;
    frmFullScr form;
    form.setFramePosition(30, 40);
    QSignalSpy restored(&form, &frmFullScr::restoreMainWindow);
    ShowCounter shows;
    form.installEventFilter(&shows);
    form.showModal();
    EXPECT_FALSE(snap::HideOnActivate);
    EXPECT_TRUE(snap::RegionConfirmed) << "left as it was";
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(shows.count, 0) << "never shown, not even for a moment";
    EXPECT_EQ(snap::SelLeft, 30) << "the frame was placed";
    EXPECT_EQ(snap::SelBottom, 168);
    EXPECT_EQ(snap::SelWidth, 128);
    EXPECT_EQ(restored.count(), 0);
}

TEST(GrabDesktopTest, FreezesTheDesktopIntoThePictureOneToOne) {
    const QImage desktop = gradientScreen(screenSize());
    // The grabber hands back the given image as the desktop; it is reset at the end so later tests
    // do not inherit it.
    platform::setScreenGrabber(platform::createImageScreenGrabber(desktop));
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    EXPECT_EQ(form.pic->picture(), desktop);
    EXPECT_EQ(form.geometry(), QRect(QPoint(0, 0), screenSize()));
    // The capture commands copy the selection straight out of the picture box.
    QImage copy(128, 160, QImage::Format_RGB32);
    platform::ImageDC target(copy);
    // Copies the 128 × 160 area at (70, 90) from the picture box's device context, which must
    // equal the same area of the grabbed desktop.
    ASSERT_TRUE(platform::BitBlt(&target, 0, 0, 128, 160, form.pic->hdc(), 70, 90));
    EXPECT_EQ(target.image(), desktop.copy(70, 90, 128, 160));
    platform::setScreenGrabber(nullptr);
}

} // namespace
