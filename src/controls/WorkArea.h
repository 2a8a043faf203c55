#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of this outer size, wanted at `wanted`, lies wholly inside the work area:
// moved no further than needed; one larger than the area keeps its top-left corner inside.
QPoint keepInside(QPoint wanted, QSize outer, const QRect &area);

// The docked pair, main window on the left and editor on the right, tops aligned: the main
// window's top-left corner when the pair is to lie wholly inside the work area.
QPoint dockedPairInside(QPoint mainWanted, QSize mainOuter, QSize editorOuter, const QRect &area);

// The work area (the screen without panels) of the screen a window is on.
QRect workAreaOf(const QWidget *window);
