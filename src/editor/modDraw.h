#pragma once

// The paint tools' pixel work on the drawing surface, free of any window.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace modDraw {

// Pixels of the surface as 0xAARRGGBB words (alpha ignored), top line first; `stride` counts
// words from one line to the next.
struct Surface {
    std::uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t *line(int y) const { return pixels + y * stride; }
};

// A rectangle of pixels, right and bottom one past it; empty when nothing is inside.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    void unite(const PixelRect &other);
    bool operator==(const PixelRect &) const = default;
};

// The editor's tools; exactly one is chosen.
struct ToolFlags {
    bool ToolPen = true;
    bool ToolPipette = false;
    bool ToolFill = false;
    bool ToolEraser = false;
};

// Sets every tool flag to false.
bool ClearTools(ToolFlags &tools);

// Colours as the program keeps them (0x00BBGGRR) and as the surface holds them.
std::uint32_t toSurfaceColour(std::uint32_t bgr);
std::uint32_t fromSurfaceColour(std::uint32_t pixel);

// A pen dot: one pixel at width 1; above, every pixel whose centre lies inside the circle of
// that diameter centred on the pixel (x, y) (on its upper left corner for even widths).
// Clipped to the surface; returns the pixels set.
PixelRect setDot(const Surface &surface, int x, int y, int width, std::uint32_t colour);

// The pipette: the colour (0x00BBGGRR) at (x, y) becomes `colourL` for the left button
// (1) and `colourR` for any other. Returns it; nothing outside the surface.
std::optional<std::uint32_t> PickColor(const Surface &surface, int x, int y, int button,
                                       std::uint32_t &colourL, std::uint32_t &colourR);

// Paints the 4-connected area of pixels of exactly the colour at (x, y) with `colour`, line
// by line with a small stack of its own (no recursion, whatever the picture's size).
// Returns the pixels changed; nothing when (x, y) is outside or already has the colour.
PixelRect FloodFillAt(const Surface &surface, int x, int y, std::uint32_t colour);

} // namespace modDraw
