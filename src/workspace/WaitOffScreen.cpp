#include "WaitOffScreen.h"

#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The window manager's frame around the window (on X11), which can stay on the screen for a
// while after the window itself: openbox shows it shrinking away.
std::optional<xcb_window_t> frameOf(const QWidget *window) {
    xcb_connection_t *c = platform::qtXcbConnection();
    if (!c || !window->windowHandle())
        return std::nullopt;
    return platform::topLevelOf(c, xcb_window_t(window->winId()));
}

bool frameShown(std::optional<xcb_window_t> frame) {
    xcb_connection_t *c = platform::qtXcbConnection();
    if (!c || !frame)
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *frame), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool onScreen(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

// Runs the event loop until the deadline or until the window and its frame are off the
// screen, sleeping between rounds so that the wait costs no processor time.
void processEventsFor(QDeadlineTimer deadline, const std::function<bool()> &done) {
    while (!deadline.hasExpired() && !done()) {
        QGuiApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

} // namespace

bool waitOffScreen(QWidget *window, int timeoutMs, int settleMs) {
    // Nobody sees a window that is not on the screen, nor one of the offscreen platform.
    if (!onScreen(window) || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    const std::optional<xcb_window_t> frame = frameOf(window);
    const auto gone = [&] { return !onScreen(window) && !frameShown(frame); };
    processEventsFor(QDeadlineTimer(timeoutMs), gone);
    const bool wentOff = gone();
    processEventsFor(QDeadlineTimer(settleMs), [] { return false; });
    return wentOff;
}
