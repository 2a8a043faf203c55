/*
 * Derives whole twips per pixel for each axis from the primary screen's logical DPI, using 96 DPI
 * without a screen, and rounds doubles with halves to even.
 */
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
    // 1440 twips make an inch, so 96 DPI gives 1440 / 96 = 15 and 120 DPI gives 12; a DPI of 0
    // counts as 96.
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

long roundHalfEven(double v) {
    return std::lrint(v);
}

} // namespace platform
