/*
 * A PictureBox that shows its image enlarged by a whole zoom factor, with a pixel grid at high
 * zoom, a selection marquee and an XOR caret on top. setZoom resizes the widget to zoomedSize.
 * pixelAt, updatePixels and paintEvent all use one scale, the zoom divided by the image's device
 * pixel ratio, so that mouse positions, repaint areas and drawn pixels agree.
 */
#include "Canvas.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

Canvas::Canvas(QWidget *parent) : PictureBox(parent) {}

void Canvas::setZoom(int zoom) {
    // The zoom is clamped to MinZoom..MaxZoom before the widget is resized to match it.
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    resize(zoomedSize());
    update();
}

QSize Canvas::zoomedSize() const {
    const QImage &surface = image();
    const qreal ratio = surface.devicePixelRatio();
    // Device pixels divided by the ratio give the widget size, and the tiny subtraction keeps
    // float error from rounding an exact size up: 100 pixels at zoom 3 and ratio 2 give 150, while
    // 101 pixels give 152.
    return {int(std::ceil(surface.width() * m_zoom / ratio - 1e-9)),
            int(std::ceil(surface.height() * m_zoom / ratio - 1e-9))};
}

QPoint Canvas::pixelAt(QPointF device) const {
    // Maps device coordinates, not widget ones, to a picture pixel: at zoom 4, device x 7 is pixel
    // 1; floor sends small negative positions to -1 rather than 0.
    return {int(std::floor(device.x() / m_zoom)), int(std::floor(device.y() / m_zoom))};
}

void Canvas::updatePixels(const modDraw::PixelRect &pixels) {
    if (pixels.isEmpty())
        return;
    // Uses the same scale as zoomedSize; the rectangle is widened to whole widget pixels so that
    // partly covered ones are repainted too.
    const qreal scale = m_zoom / image().devicePixelRatio();
    update(QRectF(pixels.left * scale, pixels.top * scale, (pixels.right - pixels.left) * scale,
                  (pixels.bottom - pixels.top) * scale)
               .toAlignedRect());
}

void Canvas::setMarquee(const QRect &pixels) {
    m_marquee = pixels;
    update();
}

void Canvas::setCaret(const QRect &pixels) {
    m_caret = pixels;
    update();
}

void Canvas::paintEvent(QPaintEvent *event) {
    if (m_zoom > 1) {
        const QImage &surface = image();
        const qreal ratio = surface.devicePixelRatio();
        // The picture pixels under the event's area, enlarged by whole copies of each pixel
        // so that every one lands on the same whole device pixels as the mouse mapping.
        const QRectF device(QPointF(event->rect().topLeft()) * ratio,
                            QSizeF(event->rect().size()) * ratio);
        // The +1 makes the far corner exclusive, and clipping to the image rectangle keeps areas
        // beyond the picture from producing pixels.
        const QRect pixels =
            QRect(pixelAt(device.topLeft()), pixelAt(device.bottomRight()) + QPoint(1, 1))
                .intersected(surface.rect());
        QPainter p(this);
        // Areas outside the picture show the background colour.
        p.fillRect(event->rect(), backColor());
        if (!pixels.isEmpty()) {
            QImage enlarged = surface.copy(pixels).scaled(
                pixels.size() * m_zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            enlarged.setDevicePixelRatio(1); // the grid in its own pixels
            if (m_zoom >= GridZoom) {
                // Into the enlarged pixels, so that the grid falls exactly on their edges.
                QPainter grid(&enlarged);
                const QColor line(128, 128, 128, 90);
                // A line every m_zoom enlarged pixels marks the left and top edge of each picture
                // pixel.
                for (int x = 0; x < enlarged.width(); x += m_zoom)
                    grid.fillRect(QRect(x, 0, 1, enlarged.height()), line);
                for (int y = 0; y < enlarged.height(); y += m_zoom)
                    grid.fillRect(QRect(0, y, enlarged.width(), 1), line);
            }
            enlarged.setDevicePixelRatio(ratio);
            // The copy is placed at its picture position times the zoom, divided back into widget
            // units.
            p.drawImage(QPointF(pixels.topLeft() * m_zoom) / ratio, enlarged);
        }
    } else {
        // At zoom 1 the base class draws the image itself.
        PictureBox::paintEvent(event);
    }
    if (m_marquee.isValid()) {
        QPainter p(this);
        const qreal scale = m_zoom / image().devicePixelRatio();
        const QRectF frame(QPointF(m_marquee.topLeft()) * scale, QSizeF(m_marquee.size()) * scale);
        p.setPen(QPen(Qt::white, 0));
        // A solid white and a dashed black line on the same rectangle keep the marquee visible on
        // any colour; the -1 keeps the right and bottom edges inside the selection.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    if (m_caret.isValid()) {
        // Seen on any colour: the caret turns what is under it over.
        QPainter p(this);
        const qreal scale = m_zoom / image().devicePixelRatio();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // The caret is one widget pixel wide, at the left edge of the zoomed caret rectangle and
        // as tall as it.
        p.fillRect(
            QRectF(m_caret.left() * scale, m_caret.top() * scale, 1, m_caret.height() * scale),
            Qt::white);
    }
}
