// Commands of the main window that put a new picture into the workspace or change the
// capture size.

#include "Form1.h"

#include "CaptureDesktop.h"
#include "MousePointer.h"
#include "ScreenGrabber.h"
#include "WaitOffScreen.h"
#include "frmSize.h"

#include <QApplication>
#include <QClipboard>

void Form1::m_gesCap_Click() {
    const platform::RequestingWindow requesting(isActiveWindow() ? windowHandle() : nullptr);
    setWindowState(Qt::WindowMinimized);
    platform::setScreenMousePointer(platform::vbHourglass);
    waitOffScreen(this);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // An unreadable screen has been reported; a black picture is not pasted in its place.
    const QImage screen = CaptureDesktop::CaptureScreen();
    if (!screen.isNull()) {
        clipboard->setImage(screen);
        m_einfuegen_Click();
    }
    setWindowState(Qt::WindowNoState);
    platform::setScreenMousePointer(platform::vbDefault);
}

void Form1::m_groesse_Click() {
    frmSize dialog(this);
    connect(&dialog, &frmSize::captureSizeChosen, this, &Form1::sizeCaptureFrame);
    dialog.exec();
}
