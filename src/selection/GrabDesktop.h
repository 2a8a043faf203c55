#pragma once

namespace snap {

// Freezes the whole desktop into frmFullScr's picture box pic, so that its pixel (x, y)
// is screen pixel (x, y), and lays the window over the desktop. The caller hides its own
// windows first; the selection window must not be on the screen.
void GrabDesktop();

} // namespace snap
