#include "WaitOffScreen.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

bool onScreen(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

// Runs the event loop until the deadline, sleeping between rounds so that the wait costs
// no processor time.
void processEventsFor(QDeadlineTimer deadline, const QWidget *window, bool untilOffScreen) {
    while (!deadline.hasExpired() && !(untilOffScreen && !onScreen(window))) {
        QGuiApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

} // namespace

bool waitOffScreen(QWidget *window, int timeoutMs, int settleMs) {
    // Nobody sees a window that is not on the screen, nor one of the offscreen platform.
    if (!onScreen(window) || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    processEventsFor(QDeadlineTimer(timeoutMs), window, true);
    const bool gone = !onScreen(window);
    processEventsFor(QDeadlineTimer(settleMs), window, false);
    return gone;
}
