#include "Form1.h"

#include "Countdown.h"
#include "FormCap.h"
#include "GrabDesktop.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "PictureBox.h"
#include "PixelMemory.h"
#include "ScreenGrabber.h"
#include "Settings.h"
#include "WaitOffScreen.h"
#include "WindowOnScreen.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QTimer>
#include <QWindow>

namespace {

// Lets the screen repaint what was just hidden before it is grabbed.
void processPendingEvents(int passes) {
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Where the capture frame is on the screen, in physical pixels; the scroll position of the
// view does not count.
QPoint Form1::captureFrameOnScreen() const {
    const QPointF scrolled = QPointF(picImage->pos()) * devicePixelRatioF();
    return deviceOriginOnScreen(Imgh) - scrolled.toPoint();
}

void Form1::m_cap_Click() {
    const platform::RequestingWindow requesting(isActiveWindow() ? windowHandle() : nullptr);
    const bool captureHelp = m_zhilfe->isChecked();
    if (captureHelp) {
        const QPoint frame = captureFrameOnScreen();
        frmFullScr::instance().setFramePosition(frame.x(), frame.y());
        showCaptureFrame(false);
    }
    captureRegion();
    if (captureHelp)
        showCaptureFrame(true);
}

void Form1::m_vcap_Click() {
    const platform::RequestingWindow requesting(isActiveWindow() ? windowHandle() : nullptr);
    platform::setScreenMousePointer(platform::vbHourglass);
    setWindowState(Qt::WindowMinimized);
    waitOffScreen(this);
    if (!captureRegion())
        setWindowState(Qt::WindowNoState); // the selection window did not run to restore it
    if (!snap::RegionConfirmed)
        platform::setScreenMousePointer(platform::vbDefault);
}

// Freezes the screen and lets the user place the frame on it; a confirmed region goes into
// the editor. False when the screen could not be read and nothing was offered.
bool Form1::captureRegion() {
    frmFullScr &selection = frmFullScr::instance();
    snap::RegionConfirmed = false;
    if (!freezeScreen())
        return false;
    selection.showModal();
    processPendingEvents(1);

    if (snap::RegionConfirmed) {
        takeSelectionIntoEditor();
        settings::writeLastFrame(
            QRect(snap::SelLeft, snap::SelTop, snap::SelWidth, snap::SelHeight));
    }
    // A cancelled selection leaves nothing that needs the frozen screen.
    selection.pic->setPicture({});
    keepGrabMemoryAWhile();
    return true;
}

bool Form1::freezeScreen() {
    processPendingEvents(101);
    snap::GrabDesktop();
    if (frmFullScr::instance().pic->picture().isNull() && !snap::HideOnActivate) {
        // Without the screen's pixels the selection would capture nothing but black. A user
        // who stopped waiting for them needs no telling.
        if (!platform::screenGrabber().wasGivenUp())
            platform::MsgBox(platform::unreadableScreenText(platform::screenGrabber()),
                             platform::vbExclamation);
        return false;
    }
    return true;
}

// The frame as if it had just been confirmed in the selection.
bool Form1::captureFrame(const QRect &frame) {
    snap::RegionConfirmed = false;
    if (!freezeScreen())
        return false;
    snap::SelLeft = frame.x();
    snap::SelTop = frame.y();
    snap::SelWidth = frame.width();
    snap::SelHeight = frame.height();
    snap::SelRight = frame.x() + frame.width();
    snap::SelBottom = frame.y() + frame.height();
    snap::RegionConfirmed = true;
    takeSelectionIntoEditor();
    frmFullScr::instance().pic->setPicture({});
    keepGrabMemoryAWhile();
    return true;
}

// The grabber and the selection window keep their memory for a quick next capture, but
// not for a program that waits in the tray.
void Form1::keepGrabMemoryAWhile() {
    if (!m_releaseGrabMemory) {
        m_releaseGrabMemory = new QTimer(this);
        m_releaseGrabMemory->setSingleShot(true);
        m_releaseGrabMemory->setInterval(30000);
        connect(m_releaseGrabMemory, &QTimer::timeout, this, [] {
            platform::screenGrabber().releaseIdleMemory();
            frmFullScr::instance().releaseSurface();
            platform::returnFreeHeap();
        });
    }
    m_releaseGrabMemory->start();
}

void Form1::takeSelectionIntoEditor() {
    FormCap &editor = *m_formCap;
    editor.show();
    FMove();
    dockEditorWhenFramed(25);
    editor.kadO->show();

    // The capture keeps its physical pixels; on a scaled screen it is shown 1:1 all the same,
    // at the scale of the editor's own screen, whichever monitor the selection began on.
    frmFullScr &selection = frmFullScr::instance();
    QImage picture(snap::SelWidth, snap::SelHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setDevicePixelRatio(editor.devicePixelRatioF());
    platform::ImageDC canvas(std::move(picture));
    platform::BitBlt(&canvas, 0, 0, snap::SelWidth, snap::SelHeight, selection.pic->hdc(),
                     snap::SelLeft, snap::SelTop);
    editor.showCapture(canvas.image());

    if (!snap::EditorShown)
        for (QAction *item : {editor.m_speichern, editor.m_wap, editor.m_copy})
            item->setEnabled(true);
    snap::EditorShown = true;
    editor.setWindowTitle(
        QStringLiteral("Capturebild %1 * %2 px").arg(snap::SelWidth).arg(snap::SelHeight));
    platform::setScreenMousePointer(platform::vbDefault);
}

// The window manager frames a window only after it is shown: dock the editor again once
// both frames are known, so that the two windows meet edge to edge.
void Form1::dockEditorWhenFramed(int triesLeft) {
    auto framed = [](const QWidget *w) {
        return !w->isVisible() ||
               (w->windowHandle() && !w->windowHandle()->frameMargins().isNull());
    };
    if (triesLeft <= 0 || (framed(m_formCap.get()) && framed(this))) {
        FMove();
        return;
    }
    QTimer::singleShot(20, this, [this, triesLeft] { dockEditorWhenFramed(triesLeft - 1); });
}

void Form1::mnuCapture_Click() {
    m_cap_Click();
    if (snap::RegionConfirmed)
        mnuShow_Click();
}

void Form1::mnuCaptureLast_Click() {
    const std::optional<QRect> last = settings::readLastFrame();
    if (!last) {
        mnuCapture_Click();
        return;
    }
    if (captureFrame(*last))
        mnuShow_Click();
}

void Form1::mnuCaptureDelayed_Click() {
    startDelayedCapture(TrayDelaySeconds, false);
}

void Form1::startDelayedCapture(int seconds, bool last) {
    if (!m_countdown) {
        m_countdown = new Countdown(this);
        connect(m_countdown, &Countdown::elapsed, this, [this] {
            if (m_countdownLast)
                mnuCaptureLast_Click();
            else
                mnuCapture_Click();
        });
    }
    m_countdownLast = last;
    m_countdown->start(seconds);
}
