#pragma once

#include <QPointF>
#include <QRect>

#include <vector>

class QScreen;
class QWidget;

namespace platform {

// Twips per pixel of the primary screen (1440 / logical DPI; 15 at 96 DPI). Form
// geometry in twips is converted with these, as the program's layout expects.
int twipsPerPixelX();
int twipsPerPixelY();

// Design positions and sizes of the forms are in twips; these give screen pixels.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
QRect twipsToPixels(int left, int top, int width, int height);

// A screen's part of the desktop in physical pixels, and the device-pixel ratio of the
// windows on it.
struct ScreenArea {
    QScreen *screen = nullptr;
    QRect pixels;
    qreal ratio = 1;
};
// Every screen, the primary one first. Qt keeps a screen's top-left corner where the window
// system has it and scales only its size, so screens of different ratios keep their places.
std::vector<ScreenArea> screenAreas();
// The desktop pixel under a point of Qt's global (device-independent) coordinates, scaled
// by the ratio of the screen it is on.
QPoint desktopPixel(const QPointF &global);

// Qt keeps a window's size in device pixels when it moves to a monitor of another scale, so
// that the window's content no longer fits it: once it has moved, a window smaller than its
// minimum grows back to it. Call once the window has its native window.
void keepSizeAcrossScreens(QWidget *window);

// Rounds to the nearest whole number, halves to the even neighbour.
long roundHalfEven(double v);

} // namespace platform
