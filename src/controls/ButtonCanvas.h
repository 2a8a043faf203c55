#pragma once

#include "ButtonColors.h"
#include "ButtonLayout.h"

#include <QImage>

// Drawing on the button's surface the way the platform's pen and rectangle calls draw:
// whole pixels, no smoothing; a line leaves out its end point, a rectangle its right column
// and bottom row.
class ButtonCanvas {
public:
    explicit ButtonCanvas(QImage &surface) : m_surface(surface) {}

    QImage &surface() { return m_surface; }

    void setPixel(int x, int y, chameleon::OleColor color);
    void moveTo(int x, int y);
    void lineTo(int x, int y, chameleon::OleColor color);
    void line(int x0, int y0, int x1, int y1, chameleon::OleColor color);
    void fill(const chameleon::PixelRect &rect, chameleon::OleColor color);
    void outline(const chameleon::PixelRect &rect, chameleon::OleColor color);
    // Every pixel of the region in one colour (an elliptic face, for instance).
    void fillRegion(const std::vector<chameleon::RowSpan> &region, chameleon::OleColor color);
    // The dotted focus rectangle: every other pixel of the outline inverted.
    void focusRect(const chameleon::PixelRect &rect);

private:
    QImage &m_surface;
    int m_x = 0, m_y = 0;
};

QRgb rgbOf(chameleon::OleColor color);
