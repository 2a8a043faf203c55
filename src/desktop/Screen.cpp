#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform {

namespace {
int twipsPerPixel(bool horizontal) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96;
    const int tpp = int(std::lround(1440.0 / (dpi > 0 ? dpi : 96)));
    return tpp > 0 ? tpp : 15;
}
} // namespace

int twipsPerPixelX() {
    return twipsPerPixel(true);
}
int twipsPerPixelY() {
    return twipsPerPixel(false);
}

int twipsToPixelsX(int twips) {
    return twips / twipsPerPixelX();
}
int twipsToPixelsY(int twips) {
    return twips / twipsPerPixelY();
}
QRect twipsToPixels(int left, int top, int width, int height) {
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                 twipsToPixelsY(height));
}

long roundHalfEven(double v) {
    return std::lrint(v);
}

} // namespace platform
