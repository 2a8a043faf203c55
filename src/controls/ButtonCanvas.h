#pragma once

#include "ButtonColors.h"
#include "ButtonLayout.h"

#include <QImage>

// Drawing on the button's surface the way the platform's pen and rectangle calls draw:
// whole pixels, no smoothing; a line leaves out its end point, a rectangle its right column
// and bottom row. Coordinates are the button's pixels; on a surface of a higher device pixel
// ratio each of them is a block of device pixels, and text drawn there is as sharp as the
// screen.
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
    // The device pixels that cover button pixels [from, to).
    int device(int at) const;
    void fillDevice(int left, int top, int right, int bottom, QRgb rgb);

    QImage &m_surface;
    int m_x = 0, m_y = 0;
};

QRgb rgbOf(chameleon::OleColor color);
