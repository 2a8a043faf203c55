#pragma once

namespace platform {

// Mouse pointers by the numbers the forms use.
enum MousePointerConstants {
    vbDefault = 0,
    vbHourglass = 11,
    vbArrowHourglass = 13,
    vbSizeAll = 15
};

// The pointer for the whole application, over every window; vbDefault gives each window
// its own pointer back.
void setScreenMousePointer(int pointer);
// The application-wide pointer, or vbDefault when there is none.
int screenMousePointer();

} // namespace platform
