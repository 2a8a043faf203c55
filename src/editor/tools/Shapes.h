#pragma once

// The shape tools' pixel work on the drawing surface, free of any window: lines, arrows, boxes,
// ellipses, the highlighter and pixelation. Colours are surface words (0xAARRGGBB) written as
// given; everything is clipped to the surface and only its pixels are visited. Each call returns
// the pixels it wrote, for the undo history and the repaint. Coordinates and widths are taken
// within ±2^24, far past any picture.

#include "modDraw.h"

#include <cstdint>
#include <vector>

namespace shapes {

using modDraw::PixelRect;
using modDraw::Surface;

// A line from (x0, y0) to (x1, y1), both ends included and the same pixels whichever end comes
// first. Width 1 (or less): one pixel per step along the longer axis, the one nearest to the
// ideal line (a tie going to the larger coordinate). Wider: every pixel whose centre lies
// within width / 2 of the segment between the centres of the pen dots (modDraw::setDot) at
// both ends, so a line of length 0 is such a dot.
PixelRect drawLine(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                   std::uint32_t colour);

// The line from (x0, y0) with a filled head whose tip is the centre of the pen dot at
// (x1, y1): the head is max(6, 3 * width + 3) long and half as wide at its base on each side
// (half-angle about 26.6°); its pixels are those whose centres lie inside. The shaft stops
// inside the head so that its round end never shows beside the tip. A length of 0 draws the
// pen dot alone.
PixelRect drawArrow(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                    std::uint32_t colour);

// Shapes in the box with the corners (x0, y0) and (x1, y1), both included, in any order; a
// shape never leaves its box. Filled: every pixel of the shape. Otherwise an outline that
// grows inward: width 1 is the shape's pixels with a 4-neighbour outside it (a closed,
// 8-connected line); wider, the shape less the same shape in the box shrunk by `width` on
// every side (and never less than the width-1 outline). A box too small for the inside is
// filled.
PixelRect drawRectangle(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                        std::uint32_t colour, bool filled);
// The ellipse's pixels are those whose centres lie strictly inside the ellipse that touches
// the box's outer edges; a square box of side d gives exactly the pen dot of width d, which
// is also the disc of a numbered marker.
PixelRect drawEllipse(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                      std::uint32_t colour, bool filled);

// One pixel with `colour` laid over it at `alpha` (0 none, 255 opaque, clamped): each colour
// channel becomes round((pixel * (255 - alpha) + colour * alpha) / 255); the pixel keeps its
// alpha byte.
std::uint32_t blend(std::uint32_t pixel, std::uint32_t colour, int alpha);

// The box (corners included, any order) with `colour` laid over it at `alpha`.
PixelRect highlightBox(const Surface &surface, int x0, int y0, int x1, int y1, std::uint32_t colour,
                       int alpha);

// A highlighter stroke: segments of the line shape above (drawLine's pixels) laid over the
// picture at `alpha`, every pixel at most once for the whole stroke, so that where the stroke
// crosses itself its tone stays even. One object per stroke; it remembers which pixels of the
// surface it has covered (one bit a pixel).
class HighlightStroke {
public:
    HighlightStroke(int width, std::uint32_t colour, int alpha);

    // Lays the segment from (x0, y0) to (x1, y1) over the picture; returns the pixels blended
    // by this call (not those the stroke had covered already).
    PixelRect add(const Surface &surface, int x0, int y0, int x1, int y1);

private:
    int m_width;
    std::uint32_t m_colour;
    int m_alpha;
    int m_maskWidth = 0, m_maskHeight = 0;
    std::vector<bool> m_covered;
};

// The box (corners included, any order) as blocks of block × block pixels, aligned to its top
// left corner, each painted with the mean of its pixels (each byte rounded, halves up); blocks
// cut by the box's or the surface's edges average the pixels they hold. Blocks of 1 change
// nothing and return an empty rectangle.
PixelRect pixelate(const Surface &surface, int x0, int y0, int x1, int y1, int block);

} // namespace shapes
