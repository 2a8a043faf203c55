#include "Canvas.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

Canvas::Canvas(QWidget *parent) : PictureBox(parent) {}

void Canvas::setZoom(int zoom) {
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    resize(zoomedSize());
    update();
}

QSize Canvas::zoomedSize() const {
    const QImage &surface = image();
    const qreal ratio = surface.devicePixelRatio();
    return {int(std::ceil(surface.width() * m_zoom / ratio - 1e-9)),
            int(std::ceil(surface.height() * m_zoom / ratio - 1e-9))};
}

QPoint Canvas::pixelAt(QPointF device) const {
    return {int(std::floor(device.x() / m_zoom)), int(std::floor(device.y() / m_zoom))};
}

void Canvas::setMarquee(const QRect &pixels) {
    m_marquee = pixels;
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
        const QRect pixels =
            QRect(pixelAt(device.topLeft()), pixelAt(device.bottomRight()) + QPoint(1, 1))
                .intersected(surface.rect());
        QPainter p(this);
        p.fillRect(event->rect(), backColor());
        if (!pixels.isEmpty()) {
            QImage enlarged = surface.copy(pixels).scaled(
                pixels.size() * m_zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            enlarged.setDevicePixelRatio(ratio);
            p.drawImage(QPointF(pixels.topLeft() * m_zoom) / ratio, enlarged);
            if (m_zoom >= GridZoom) {
                p.save();
                p.resetTransform();
                p.scale(1 / ratio, 1 / ratio);
                p.setPen(QPen(QColor(128, 128, 128, 90), 0));
                const QRect all(pixels.topLeft() * m_zoom, pixels.size() * m_zoom);
                for (int x = pixels.left(); x <= pixels.right() + 1; ++x)
                    p.drawLine(x * m_zoom, all.top(), x * m_zoom, all.bottom());
                for (int y = pixels.top(); y <= pixels.bottom() + 1; ++y)
                    p.drawLine(all.left(), y * m_zoom, all.right(), y * m_zoom);
                p.restore();
            }
        }
    } else {
        PictureBox::paintEvent(event);
    }
    if (m_marquee.isValid()) {
        QPainter p(this);
        const qreal scale = m_zoom / image().devicePixelRatio();
        const QRectF frame(QPointF(m_marquee.topLeft()) * scale, QSizeF(m_marquee.size()) * scale);
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 0, Qt::DashLine));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}
