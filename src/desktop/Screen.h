#pragma once

#include <QRect>

namespace platform {

// Twips per pixel of the primary screen (1440 / logical DPI; 15 at 96 DPI). Form
// geometry in twips is converted with these, as the program's layout expects.
int twipsPerPixelX();
int twipsPerPixelY();

// Design positions and sizes of the forms are in twips; these give screen pixels.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
QRect twipsToPixels(int left, int top, int width, int height);

// Rounds to the nearest whole number, halves to the even neighbour.
long roundHalfEven(double v);

} // namespace platform
