/*
 * Translates the forms' pointer numbers to Qt cursor shapes through one table, read both ways:
 * cursorOf looks up a number, screenMousePointer looks up a shape.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

namespace platform {

namespace {
constexpr std::pair<int, Qt::CursorShape> pointerShapes[] = {
    {vbCrosshair, Qt::CrossCursor},     {vbHourglass, Qt::WaitCursor},
    {vbArrowHourglass, Qt::BusyCursor}, {vbArrowQuestion, Qt::WhatsThisCursor},
    {vbSizeAll, Qt::SizeAllCursor},
};
} // namespace

QCursor cursorOf(int pointer) {
    for (const auto &[number, shape] : pointerShapes)
        if (number == pointer)
            return QCursor(shape);
    return QCursor(Qt::ArrowCursor);
}

void setMousePointer(QWidget *widget, int pointer) {
    // unsetCursor drops the widget's own setting, so it shows its parent's pointer again.
    if (pointer == vbDefault)
        widget->unsetCursor();
    else
        widget->setCursor(cursorOf(pointer));
}

void setScreenMousePointer(int pointer) {
    // Qt stacks application pointers; the forms expect one setting that replaces the last.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (pointer != vbDefault)
        QGuiApplication::setOverrideCursor(cursorOf(pointer));
}

int screenMousePointer() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return vbDefault;
    // An override whose shape is not in the table, such as one pushed by other code, also reads as
    // vbDefault.
    for (const auto &[number, shape] : pointerShapes)
        if (shape == cursor->shape())
            return number;
    return vbDefault;
}

} // namespace platform
