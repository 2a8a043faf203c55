/*
 * Converts form geometry from twips to pixels of the primary screen and maps Qt's
 * device-independent coordinates to physical pixels per screen, reading DPI and ratios anew on
 * each call.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace platform {

namespace {
int twipsPerPixel(bool horizontal) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96;
    // 1440 twips make an inch: 96 DPI gives 15, 120 gives 12, 144 gives 10; no screen or a DPI of
    // zero counts as 96, and a result that rounds to 0 becomes 15.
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
    // Integer division truncates: 1000 twips at 15 per pixel give 66.
    return twips / twipsPerPixelX();
}
int twipsToPixelsY(int twips) {
    return twips / twipsPerPixelY();
}
QRect twipsToPixels(int left, int top, int width, int height) {
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                 twipsToPixelsY(height));
}

std::vector<ScreenArea> screenAreas() {
    std::vector<ScreenArea> areas;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // Only the size is scaled: a 1920x1080 screen at ratio 1.5 becomes 2880x1620 pixels at the
        // same top-left corner.
        const QSize size = (QSizeF(logical.size()) * ratio).toSize();
        areas.insert(screen == primary ? areas.begin() : areas.end(),
                     ScreenArea{screen, QRect(logical.topLeft(), size), ratio});
    }
    return areas;
}

QPoint desktopPixel(const QPointF &global) {
    const QScreen *screen = QGuiApplication::screenAt(global.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return global.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    // Scaled from the screen's own corner: with origin (1920,0) and ratio 2, the point (2000,100)
    // gives (2080,200).
    const QPointF pixel = origin + (global - origin) * screen->devicePixelRatio();
    return QPoint(int(std::lround(pixel.x())), int(std::lround(pixel.y())));
}

void keepSizeAcrossScreens(QWidget *window) {
    QWindow *handle = window->windowHandle();
    const char *const watched = "quilmaKeepsSize";
    // The property on the native window keeps a second call from connecting twice.
    if (!handle || handle->property(watched).toBool())
        return;
    handle->setProperty(watched, true);
    QObject::connect(handle, &QWindow::screenChanged, window, [window] {
        // After Qt has taken the window's new, scaled size.
        QTimer::singleShot(0, window, [window] {
            const QSize size = window->size().expandedTo(window->minimumSize());
            if (size != window->size())
                window->resize(size);
        });
    });
}

long roundHalfEven(double v) {
    // lrint follows the current rounding mode; under the default one, 2.5 gives 2 and 3.5 gives 4.
    return std::lrint(v);
}

} // namespace platform
