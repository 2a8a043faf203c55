#pragma once

#include <QPoint>

class QWidget;

// Where a widget's top-left corner lies on the screen in device pixels. On a scaled screen
// Qt rounds a window's logical position, so a position scaled back from it can miss the
// window by a pixel; the window system's own figure is taken where there is one.
QPoint deviceOriginOnScreen(const QWidget *widget);
