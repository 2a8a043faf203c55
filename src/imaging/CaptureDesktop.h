#pragma once

#include <QImage>

#include <cstdint>

// Pictures of the screen and of windows. A picture is a QImage (Format_RGB32, one
// physical screen pixel a pixel) that owns the memory it was grabbed into; a true-colour
// screen gives it no palette.
namespace CaptureDesktop {

// The whole desktop (every monitor).
QImage CaptureScreen();

// WidthSrc × HeightSrc pixels at (LeftSrc, TopSrc) from the top-left corner of the
// window's outer frame, as they are on the screen. Window 0 is the desktop. A window
// that does not exist gives a null picture; a grab that fails is reported and gives one too.
QImage CaptureWindow(quintptr hWndSrc, std::int32_t LeftSrc, std::int32_t TopSrc,
                     std::int32_t WidthSrc, std::int32_t HeightSrc);

} // namespace CaptureDesktop
