#pragma once

#include <xcb/xcb.h>

#include <optional>

namespace platform {

// Qt's own X connection, or null when the program does not run on X11.
xcb_connection_t *qtXcbConnection();

// The window's top-level ancestor: the window manager's frame around it, or the window
// itself when nothing manages it. Nothing when the window does not exist.
std::optional<xcb_window_t> topLevelOf(xcb_connection_t *c, xcb_window_t window);

} // namespace platform
