#pragma once

class QWidget;

// Waits until the window manager has taken the window off the screen after it was hidden or
// minimised (on X11 both happen later, when the window manager gets to it), at most
// timeoutMs, then lets the windows that were under it repaint for settleMs. Events are
// processed meanwhile. True when the window went off the screen in time.
bool waitOffScreen(QWidget *window, int timeoutMs = 1000, int settleMs = 100);
