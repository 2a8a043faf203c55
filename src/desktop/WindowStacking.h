#pragma once

class QWidget;

namespace platform {

// Puts window, a top-level that bypasses the window manager, directly below the outer
// frame of other, so that other can be seen over it. Until the window manager has framed
// other this does nothing and returns false, unless acceptUnframed. False also when the
// program does not run on X11.
bool stackBelow(QWidget *window, QWidget *other, bool acceptUnframed = false);

} // namespace platform
