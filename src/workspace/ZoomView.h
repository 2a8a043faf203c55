#pragma once

// Arithmetic of the zoomable view: zoomed sizes, scroll ranges, the size read-out and
// the dragging of the capture frame. Positions and sizes are in pixels of the picture area.

#include <QString>

#include <cstdint>

namespace zoom {

// Width and height of the viewport `Picture1` in twips.
constexpr int ViewportTwips = 7500;

// One side of the picture at `percent` %, rounded to the nearest pixel, halves to even.
std::int32_t scaledSize(std::int32_t percent, std::int32_t base);

// How far a side of `picturePixels` can scroll: the picture less the viewport, rounded
// half to even and limited to 16 bits. Negative when the picture is smaller than the view.
std::int16_t scrollMaximum(std::int32_t picturePixels, int twipsPerPixel);

// Where the mouse grabbed the frame: the position within it, rounded half to even.
std::int32_t grabOffset(double position);

// The frame's new left (or top) while it is dragged: the mouse position within the frame
// is taken unrounded, the result is rounded half to even to a whole pixel.
std::int32_t draggedPosition(std::int32_t framePosition, double mousePosition, std::int32_t grab);

// The read-out beside the slider, e.g. "150 %  960 px * 720 px ".
QString labelText(int percent, std::int32_t width, std::int32_t height);

// The longest read-out there can be: the widest picture the loaders take, at 200 %. Its
// digits are as many as any other picture's, and digits are equally wide in any usual font.
QString longestLabelText();

} // namespace zoom
