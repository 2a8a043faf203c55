/*
 * Draws into a QImage in button pixels, each mapped to a block of device pixels by rounding its
 * edges with the surface's device pixel ratio. Every drawing call except focusRect ends in
 * fillDevice; focusRect inverts pixels in place. moveTo and lineTo share a current position, so an
 * outline can be drawn as one chain of lineTo calls.
 */
#include "ButtonCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace chameleon;

QRgb rgbOf(OleColor color) {
    return qRgb(redOf(color), greenOf(color), blueOf(color));
}

int ButtonCanvas::device(int at) const {
    // Rounding both edges of each pixel leaves neighbours without gap or overlap; at ratio 1.5,
    // pixel 0 covers device [0, 2) and pixel 1 covers [2, 3).
    return int(std::lround(at * m_surface.devicePixelRatio()));
}

void ButtonCanvas::fillDevice(int left, int top, int right, int bottom, QRgb rgb) {
    // Clamping to the surface turns drawing outside it into nothing; rows are written as QRgb, so
    // the surface must hold 32-bit pixels.
    left = std::max(left, 0), right = std::min(right, m_surface.width());
    top = std::max(top, 0), bottom = std::min(bottom, m_surface.height());
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_surface.scanLine(y));
        // min(left, right) keeps the range non-negative when the area lies wholly right of the
        // surface.
        std::fill(row + std::min(left, right), row + right, rgb);
    }
}

void ButtonCanvas::setPixel(int x, int y, OleColor color) {
    fillDevice(device(x), device(y), device(x + 1), device(y + 1), rgbOf(color));
}

void ButtonCanvas::moveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

void ButtonCanvas::lineTo(int x, int y, OleColor color) {
    line(m_x, m_y, x, y, color);
    // The end point becomes the current position even though line left it unpainted, so the next
    // lineTo paints it first.
    moveTo(x, y);
}

void ButtonCanvas::line(int x0, int y0, int x1, int y1, OleColor color) {
    // Bresenham, stopping before the end point.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The loop ends on reaching the end point, so a zero-length line draws nothing; line(0, 0, 3,
    // 1) paints (0, 0), (1, 0) and (2, 1).
    while (x0 != x1 || y0 != y1) {
        setPixel(x0, y0, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void ButtonCanvas::fill(const PixelRect &rect, OleColor color) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    fillDevice(device(rect.left), device(rect.top), device(rect.right), device(rect.bottom),
               rgbOf(color));
}

void ButtonCanvas::outline(const PixelRect &rect, OleColor color) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The last column and row inside the rectangle, since right and bottom are exclusive.
    const int r = rect.right - 1, b = rect.bottom - 1;
    for (int x = rect.left; x <= r; ++x) {
        setPixel(x, rect.top, color);
        setPixel(x, b, color);
    }
    for (int y = rect.top; y <= b; ++y) {
        setPixel(rect.left, y, color);
        setPixel(r, y, color);
    }
}

void ButtonCanvas::fillRegion(const std::vector<RowSpan> &region, OleColor color) {
    // Span y of the region belongs to button row y.
    for (int y = 0; y < int(region.size()); ++y)
        fill({region[size_t(y)].left, y, region[size_t(y)].right, y + 1}, color);
}

void ButtonCanvas::focusRect(const PixelRect &rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // XOR with 0x00FFFFFF flips red, green and blue and keeps alpha, so a pixel inverted twice is
    // restored.
    const auto invert = [this](int x, int y) {
        for (int dy = device(y); dy < device(y + 1); ++dy)
            for (int dx = device(x); dx < device(x + 1); ++dx)
                if (m_surface.valid(dx, dy))
                    m_surface.setPixel(dx, dy, m_surface.pixel(dx, dy) ^ 0x00FFFFFF);
    };
    // Walk the outline once so that corners are inverted a single time.
    int step = 0;
    const int r = rect.right - 1, b = rect.bottom - 1;
    // step counts every outline pixel visited, so every other one is inverted and the dotting
    // continues across corners.
    const auto visit = [&](int x, int y) {
        if (step++ % 2 == 0)
            invert(x, y);
    };
    // The four runs go clockwise, and each stops one short of the next corner, which the following
    // run starts on.
    for (int x = rect.left; x < r; ++x)
        visit(x, rect.top);
    for (int y = rect.top; y < b; ++y)
        visit(r, y);
    for (int x = r; x > rect.left; --x)
        visit(x, b);
    for (int y = b; y > rect.top; --y)
        visit(rect.left, y);
    // Covers a rectangle one pixel wide or tall; for 1 x 1 all runs above are empty and this
    // inverts its only pixel.
    if (r == rect.left || b == rect.top)
        visit(r, b);
}
