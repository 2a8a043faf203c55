/*
 * Computes window positions that keep a window, or a docked pair, inside a screen's work area.
 */
#include "WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint keepInside(QPoint wanted, QSize outer, const QRect &area) {
    const int right = area.x() + area.width(), bottom = area.y() + area.height();
    // min comes before max. With an area 0 to 1920 wide, a window 400 wide wanted at 1700 gives
    // 1520; a window 2000 wide gives -80, then 0.
    const int x = std::max(std::min(wanted.x(), right - outer.width()), area.x());
    const int y = std::max(std::min(wanted.y(), bottom - outer.height()), area.y());
    return {x, y};
}

QPoint dockedPairInside(QPoint mainWanted, QSize mainOuter, QSize editorOuter, const QRect &area) {
    // Widths add up, and the taller window sets the height.
    const QSize pair(mainOuter.width() + editorOuter.width(),
                     std::max(mainOuter.height(), editorOuter.height()));
    return keepInside(mainWanted, pair, area);
}

QRect workAreaOf(const QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the result is an empty rectangle.
    return screen ? screen->availableGeometry() : QRect();
}
