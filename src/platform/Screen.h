#pragma once

namespace platform {

// Twips per pixel of the primary screen (1440 / logical DPI; 15 at 96 DPI). Form
// geometry in twips is converted with these, as the program's layout expects.
int twipsPerPixelX();
int twipsPerPixelY();

// Rounds to the nearest whole number, halves to the even neighbour.
long roundHalfEven(double v);

} // namespace platform
