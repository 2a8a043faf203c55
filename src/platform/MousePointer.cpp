/*
 * Maps the forms' pointer numbers to Qt's application-wide override cursor and back. Numbers and
 * shapes with no counterpart fall back to the arrow or to vbDefault.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {
Qt::CursorShape shapeOf(int pointer) {
    switch (pointer) {
    case vbHourglass:
        return Qt::WaitCursor;
    case vbArrowHourglass:
        return Qt::BusyCursor;
    case vbSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

void setScreenMousePointer(int pointer) {
    // Qt stacks application pointers; the forms expect one setting that replaces the last.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (pointer != vbDefault)
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(pointer)));
}

// Only the top override is read, and setScreenMousePointer leaves at most one. A pointer set with
// an unknown number such as 99 shows the arrow and reads back as vbDefault.
int screenMousePointer() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return vbDefault;
    switch (cursor->shape()) {
    case Qt::WaitCursor:
        return vbHourglass;
    case Qt::BusyCursor:
        return vbArrowHourglass;
    case Qt::SizeAllCursor:
        return vbSizeAll;
    default:
        return vbDefault;
    }
}

} // namespace platform
