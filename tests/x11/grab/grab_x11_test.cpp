// Grabs against a real X server. Run by tests/e2e/test_grab.sh, which paints a known
// screen and passes the server's own picture of it (xwd -root) in QUILMA_REFERENCE.

#include "CaptureDesktop.h"
#include "GrabDesktop.h"
#include "ScreenGrabber.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

QImage reference() {
    // A missing or unreadable file yields a null image.
    QImage image(qEnvironmentVariable("QUILMA_REFERENCE"));
    return image.convertToFormat(QImage::Format_RGB32);
}

qreal ratio() {
    // Converts window coordinates, which are device-independent, to the physical pixels the grabs
    // return.
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Number of pixels where a and b differ in colour, outside `skip`.
int differences(const QImage &a, const QImage &b, const QRegion &skip = {}) {
    // -1 for a size mismatch, so a check for 0 fails even when no pixel could be compared.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF) && !skip.contains(QPoint(x, y));
    }
    return count;
}

// Runs `whileShown` inside the modal showing; gives up (Esc) after `seconds`.
bool showModalAnd(frmFullScr &form, const std::function<void()> &whileShown, int seconds = 15) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    // On time-out the form is hidden and the function returns false.
    QObject::connect(&guard, &QTimer::timeout, &form, [&] {
        timedOut = true;
        form.hide();
    });
    guard.start(seconds * 1000);
    // showModal returns only when the form is done, so whileShown is queued as a zero timer that
    // runs from inside it.
    QTimer::singleShot(0, &form, whileShown);
    form.showModal();
    return !timedOut;
}

// The screen's own picture of itself right now, by a plain image request.
QImage screenNow() {
    // false asks for the grabber without shared memory; if none can be made, the result is a null
    // image.
    auto grabber = platform::createXcbScreenGrabber(false);
    return grabber ? grabber->grab(grabber->desktopRect()) : QImage();
}

TEST(X11Grab, TheProgramGrabsWithSharedMemory) {
    // The grabber the program chooses by default.
    EXPECT_EQ(platform::screenGrabber().name(), QStringLiteral("xcb-shm"));
}

TEST(X11Grab, EveryBackendGivesTheServersPixels) {
    const QImage expected = reference();
    ASSERT_FALSE(expected.isNull());
    // Both the shared-memory and the plain request paths are checked against the same reference.
    for (bool shm : {true, false}) {
        auto grabber = platform::createXcbScreenGrabber(shm);
        ASSERT_TRUE(grabber);
        EXPECT_EQ(grabber->desktopRect(), expected.rect());
        // Twice: the second grab reuses the first one's memory.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(differences(grabber->grab(grabber->desktopRect()), expected), 0)
                << grabber->name().toStdString();
        // An odd size at an odd offset checks grabs of a part of the screen, not only the whole.
        const QRect part(37, 11, 301, 203);
        EXPECT_EQ(differences(grabber->grab(part), expected.copy(part)), 0);
    }
    // Qt's own screen grab must match as well.
    auto qt = platform::createQtScreenGrabber();
    EXPECT_EQ(differences(qt->grab(qt->desktopRect()), expected), 0);
}

TEST(X11Grab, GrabDesktopFreezesTheScreenOneToOneInPhysicalPixels) {
    const QImage expected = reference();
    // Fills the full-screen window's picture with the current screen.
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    const QImage &frozen = form.pic->picture();
    EXPECT_EQ(frozen.size(), expected.size());
    // The frozen picture carries the screen's pixel ratio, so it is drawn one to one in physical
    // pixels.
    EXPECT_EQ(frozen.devicePixelRatio(), ratio());
    EXPECT_EQ(differences(frozen, expected), 0);
    // The window's size in device-independent pixels times the ratio is the screen's physical
    // size.
    EXPECT_EQ(form.geometry().size() * ratio(), expected.size());
}

TEST(X11Grab, TheWindowShowsTheFrozenScreenUnscaledAndTheFrameOnExactPixels) {
    const QImage expected = reference();
    // The frame is 101 x 77 for this test; the end puts back the 128 that the later selection test
    // expects.
    snap::CaptureWidth = 101;
    snap::CaptureHeight = 77;
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    form.setFramePosition(301, 203);
    QImage shown;
    ASSERT_TRUE(showModalAnd(form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Time for the window to be painted before the screen is read.
        QTest::qWait(300);
        // Unlike the frozen picture, this grab includes the window drawn over the screen.
        shown = screenNow();
        QTest::keyClick(&form, Qt::Key_Escape);
    }));
    ASSERT_EQ(shown.size(), expected.size());
    // Everything but the frame, its handles, the hint and the read-out is the frozen screen.
    QRegion overlay(301 - 5, 203 - 5, 101 + 10, 77 + 10);
    overlay += form.pic->hintRect();
    overlay += form.pic->readoutRect();
    EXPECT_EQ(differences(shown, expected, overlay), 0);
    // From (306, 208) through (396, 274), the inside of the frame clear of the handles must be the
    // frozen screen unchanged.
    const QRect betweenHandles(306, 208, 91, 67);
    EXPECT_EQ(differences(shown.copy(betweenHandles), expected.copy(betweenHandles)), 0);
    // The border lies on the frame's outermost physical pixels.
    const QRgb red = qRgb(255, 0, 0);
    // The frame's left column is 301, its right 301 + 101 - 1 = 401, and its bottom row 203 + 77 -
    // 1 = 279; row 280 lies just outside.
    EXPECT_EQ(shown.pixel(301, 240) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(401, 240) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(350, 279) & 0xFFFFFF, red & 0xFFFFFF);
    EXPECT_NE(shown.pixel(350, 280) & 0xFFFFFF, red & 0xFFFFFF);
    snap::CaptureWidth = snap::CaptureHeight = 128;
}

TEST(X11Grab, TheLoupeShowsTheServersPixelsEnlargedAndStaysOutOfTheFrozenScreen) {
    using namespace selection;
    const QImage expected = reference();
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    form.setFramePosition(301, 203);
    QImage shown;
    QPoint centre;
    QRect loupe;
    QProcess on, off;
    ASSERT_TRUE(showModalAnd(form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Moves the pointer to (150, 120) and presses l, which turns the loupe on.
        on.start(QStringLiteral("xdotool"), {"mousemove", "150", "120", "key", "l"});
        // Shown once its label is on the screen where the window says it is.
        const bool appeared = QTest::qWaitFor(
            [&] {
                // The loupe counts as shown only when it is on at the expected centre and two of
                // its pixels on the real screen have their fixed colours.
                if (!form.pic->loupe() || form.pic->loupeCentre() != QPoint(150, 120))
                    return false;
                shown = screenNow();
                loupe = form.pic->loupeRect();
                const QRect label = form.pic->loupeLabelRect();
                return (shown.pixel(label.bottomRight()) & 0xFFFFFF) == 0xFFFFE1 &&
                       (shown.pixel(loupe.topLeft()) & 0xFFFFFF) == 0;
            },
            5000);
        EXPECT_TRUE(appeared);
        centre = form.pic->loupeCentre();
        // The second l turns the loupe off, and Escape ends the modal showing.
        off.start(QStringLiteral("xdotool"), {"key", "l", "key", "Escape"});
    }));
    on.waitForFinished();
    off.waitForFinished();
    EXPECT_FALSE(form.pic->loupe());
    ASSERT_EQ(centre, QPoint(150, 120));
    // Each screen pixel around the pointer is a square of LoupeZoom screen pixels; the
    // crosshair's row and column aside.
    const QPoint first = centre - QPoint(LoupeSpan / 2, LoupeSpan / 2);
    int wrong = 0;
    for (int j = 0; j < LoupeSpan; ++j)
        for (int i = 0; i < LoupeSpan; ++i) {
            // The three middle rows and columns carry the crosshair and are skipped.
            if (std::abs(i - LoupeSpan / 2) <= 1 || std::abs(j - LoupeSpan / 2) <= 1)
                continue;
            for (int y = 0; y < LoupeZoom; ++y)
                for (int x = 0; x < LoupeZoom; ++x) {
                    const QPoint at =
                        loupe.topLeft() + QPoint(1, 1) + QPoint(i, j) * LoupeZoom + QPoint(x, y);
                    wrong += (shown.pixel(at) & 0xFFFFFF) !=
                             (expected.pixel(first + QPoint(i, j)) & 0xFFFFFF);
                }
        }
    EXPECT_EQ(wrong, 0);
    // What a capture copies from is still the screen as it was.
    EXPECT_EQ(differences(form.pic->picture(), expected), 0);
}

TEST(X11Grab, MouseDragAndReturnSelectInPhysicalScreenPixels) {
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    form.setFramePosition(100, 200);
    // Reset, so only this test's Return can set it.
    snap::RegionConfirmed = false;
    QProcess xdotool;
    ASSERT_TRUE(showModalAnd(form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(200);
        // The drag goes from (150, 250) to (213, 291), a move of (63, 41), so the frame goes from
        // (100, 200) to (163, 241); Right then adds 1, giving a left edge of 164.
        xdotool.start(QStringLiteral("xdotool"),
                      {"mousemove", "150",   "250", "mousedown", "1",   "sleep",     "0.1",
                       "mousemove", "180",   "270", "sleep",     "0.1", "mousemove", "213",
                       "291",       "sleep", "0.1", "mouseup",   "1",   "sleep",     "0.1",
                       "key",       "Right", "key", "Return"});
    }));
    xdotool.waitForFinished();
    EXPECT_TRUE(snap::RegionConfirmed);
    EXPECT_EQ(snap::SelLeft, 164);
    EXPECT_EQ(snap::SelTop, 241);
    // The selection keeps the 128 x 128 frame size.
    EXPECT_EQ(snap::SelRight, 164 + 128);
    EXPECT_EQ(snap::SelBottom, 241 + 128);
    EXPECT_FALSE(form.isVisible());
    QApplication::restoreOverrideCursor();
}

TEST(X11Grab, F1HelpIsShownAboveTheFullScreenWindowAndTheKeysComeBack) {
    snap::GrabDesktop();
    frmFullScr &form = frmFullScr::instance();
    form.setFramePosition(100, 200);
    QString text;
    int differing = -1;
    QProcess help, after;
    ASSERT_TRUE(showModalAnd(form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(200);
        help.start(QStringLiteral("xdotool"), {"key", "F1"});
        // After 800 ms the help box should be the active modal widget; if it is not, text stays
        // empty and differing stays -1, and both checks fail.
        QTimer::singleShot(800, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            const QImage own = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The box's own rendering must match the screen at its physical position, which shows
            // it lies above the full-screen window.
            differing = differences(
                screenNow().copy(QRect(box->geometry().topLeft() * ratio(), own.size())), own);
            box->accept();
            QTimer::singleShot(300, [&] {
                // Right moves the frame from 100 to 101, and Escape ends the showing.
                after.start(QStringLiteral("xdotool"), {"key", "Right", "key", "Escape"});
            });
        });
    }));
    help.waitForFinished();
    after.waitForFinished();
    EXPECT_TRUE(text.contains(QStringLiteral("Enter übernimmt")));
    EXPECT_EQ(differing, 0) << "the help box is on the screen, over the frozen screen";
    EXPECT_EQ(snap::SelLeft, 101) << "the keys reach the selection window again";
}

TEST(X11Grab, CaptureWindowIncludesTheWindowManagersFrame) {
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette;
    // A solid fill colour that can be looked for in the capture.
    palette.setColor(QPalette::Window, QColor(0x12, 0xAB, 0x34));
    window.setPalette(palette);
    window.setGeometry(500, 300, 200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);

    // The frame's top-left corner in physical screen pixels.
    const std::optional<QPoint> origin =
        platform::screenGrabber().windowFrameOrigin(window.winId());
    ASSERT_TRUE(origin);
    // Qt knows the frame only to a device-independent pixel.
    const QRect frame = window.frameGeometry();
    ASSERT_NE(frame, window.geometry()) << "the window manager put a frame around it";
    // Qt's geometry is only exact to a device-independent pixel, so up to 2 * ratio of difference
    // is allowed.
    EXPECT_LT((*origin - frame.topLeft() * ratio()).manhattanLength(), 2 * ratio());
    // The frame starts exactly there: the pixels just before it are the root's.
    const QImage screen = screenNow(), expected = reference();
    // Points 20 pixels along the left and top edges, clear of the frame's corners.
    const QPoint midLeft(origin->x(), origin->y() + 20), midTop(origin->x() + 20, origin->y());
    EXPECT_EQ(screen.pixel(midLeft - QPoint(1, 0)), expected.pixel(midLeft - QPoint(1, 0)));
    EXPECT_NE(screen.pixel(midLeft), expected.pixel(midLeft));
    EXPECT_EQ(screen.pixel(midTop - QPoint(0, 1)), expected.pixel(midTop - QPoint(0, 1)));
    EXPECT_NE(screen.pixel(midTop), expected.pixel(midTop));

    const QSize size = frame.size() * ratio();
    const QImage shot =
        CaptureDesktop::CaptureWindow(window.winId(), 0, 0, size.width(), size.height());
    EXPECT_EQ(differences(shot, screen.copy(QRect(*origin, size))), 0);
    // 5 pixels inside the client area, in the captured picture's coordinates.
    const QPoint inside = (window.geometry().topLeft() - frame.topLeft() + QPoint(5, 5)) * ratio();
    EXPECT_EQ(shot.pixel(inside), qRgb(0x12, 0xAB, 0x34));
}

TEST(X11Grab, StartUpActivationMapsNoWindow) {
    frmFullScr form;
    // Set before showModal; the flag must be cleared and the window left unmapped.
    snap::HideOnActivate = true;
    form.showModal();
    QTest::qWait(100);
    EXPECT_FALSE(snap::HideOnActivate);
    EXPECT_FALSE(form.windowHandle() && form.windowHandle()->isExposed());
    // Asks the X server itself for the window's map state.
    xcb_connection_t *c =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The xcb reply is allocated with malloc, so it is released with std::free.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(form.winId())),
                                        nullptr),
        &std::free);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_UNMAPPED);
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
