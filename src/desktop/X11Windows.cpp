/*
 * Works on Qt's own X connection. It finds a window's top-level ancestor by walking query-tree
 * parents, and restacks a window that bypasses the window manager directly below another window's
 * frame.
 */
#include "X11Windows.h"
#include "WindowStacking.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace platform {

xcb_connection_t *qtXcbConnection() {
    // qGuiApp is null before the application exists, and the native interface is null off X11;
    // both cases give null.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_window_t> topLevelOf(xcb_connection_t *c, xcb_window_t window) {
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree)
            return std::nullopt;
        // For a client inside a frame whose parent is the root, the loop runs twice and returns
        // the frame; an unmanaged child of the root returns at once.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

bool stackBelow(QWidget *window, QWidget *other, bool acceptUnframed) {
    xcb_connection_t *c = qtXcbConnection();
    if (!c || !window->isWindow() || !other->isVisible())
        return false;
    const auto client = xcb_window_t(other->winId());
    const std::optional<xcb_window_t> top = topLevelOf(c, client);
    // A top equal to the client means the window manager has not framed it yet.
    if (!top || (*top == client && !acceptUnframed))
        return false;
    const std::uint32_t values[] = {*top, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Flushed at once so the restack reaches the server without waiting for Qt's next flush.
    xcb_flush(c);
    return true;
}

} // namespace platform
