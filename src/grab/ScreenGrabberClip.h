#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

namespace platform {

// Grabs rect of a desktop whose extent is desktop. When rect lies wholly on the desktop
// the picture is grabInside's own (no copy); otherwise the part on the desktop is
// grabbed and laid into a black picture of rect's size.
QImage grabWithin(const QRect &rect, const QRect &desktop,
                  const std::function<QImage(const QRect &)> &grabInside);

// The desktop as Qt's screens describe it, in physical pixels.
QRect qtDesktopRect();

// Where one of this program's windows has its outer frame, in physical pixels, as Qt
// knows it; 0 is the desktop itself. Nothing for windows Qt does not know.
std::optional<QPoint> qtWindowFrameOrigin(quintptr window);

} // namespace platform
