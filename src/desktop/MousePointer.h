#pragma once

class QCursor;
class QWidget;

namespace platform {

// Mouse pointers by the numbers the forms use.
enum MousePointerConstants {
    vbDefault = 0,
    vbCrosshair = 2,
    vbHourglass = 11,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15
};

// The pointer shape of a number; unknown numbers give the arrow.
QCursor cursorOf(int pointer);

// The pointer over one window; vbDefault gives it its own pointer back.
void setMousePointer(QWidget *widget, int pointer);

// The pointer for the whole application, over every window; vbDefault gives each window
// its own pointer back.
void setScreenMousePointer(int pointer);
// The application-wide pointer, or vbDefault when there is none.
int screenMousePointer();

} // namespace platform
