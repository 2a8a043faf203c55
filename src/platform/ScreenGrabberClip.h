#pragma once

#include <QImage>
#include <QRect>

#include <functional>

namespace platform {

// Grabs rect of a desktop whose extent is desktop. When rect lies wholly on the desktop
// the picture is grabInside's own (no copy); otherwise the part on the desktop is
// grabbed and laid into a black picture of rect's size.
QImage grabWithin(const QRect &rect, const QRect &desktop,
                  const std::function<QImage(const QRect &)> &grabInside);

} // namespace platform
