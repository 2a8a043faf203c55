/*
 * Finds a widget's top-left corner on the screen in device pixels by adding its scaled, rounded
 * offset inside its top-level window to that window's origin. The origin comes from the X server
 * through xcb where Qt has an xcb connection and the query answers; otherwise it is Qt's logical
 * geometry scaled by the ratio.
 */
#include "WindowOnScreen.h"

#include "X11Windows.h"

#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

std::optional<QPoint> nativeWindowOrigin(const QWidget *window) {
    xcb_connection_t *c = platform::qtXcbConnection();
    if (!c || !window->windowHandle())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    // Coordinates are translated into the root window of the first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr),
        &std::free);
    if (!at)
        return std::nullopt;
    return QPoint(at->dst_x, at->dst_y);
}

} // namespace

QPoint deviceOriginOnScreen(const QWidget *widget) {
    const QWidget *window = widget->window();
    const qreal ratio = window->devicePixelRatioF();
    const QPointF inWindow = QPointF(widget->mapTo(window, QPoint(0, 0))) * ratio;
    const QPointF windowOrigin = nativeWindowOrigin(window).value_or(
        (QPointF(window->geometry().topLeft()) * ratio).toPoint());
    // The backing store puts a widget at its scaled offset rounded to the nearest pixel.
    return windowOrigin.toPoint() + inWindow.toPoint();
}
