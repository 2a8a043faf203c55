/*
 * Sizes a frame widget to cover a given number of physical pixels and paints a one-pixel border in
 * that pixel space. The device-pixel ratio stored at sizing lets the frame size itself again after
 * a move to a screen of another scale, as long as nothing else resized it meanwhile.
 */
#include "CaptureFrame.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

CaptureFrame::CaptureFrame(QWidget *parent) : QFrame(parent) {}

void CaptureFrame::setPixelSize(const QSize &pixels) {
    m_pixels = pixels;
    m_ratio = devicePixelRatioF();
    resize(coveringSize(pixels, m_ratio));
    update();
}

bool CaptureFrame::event(QEvent *event) {
    // On a monitor of another scale the frame keeps its size in screen pixels.
    if (event->type() == QEvent::ScreenChangeInternal && m_pixels.isValid() &&
        m_ratio != devicePixelRatioF() && size() == coveringSize(m_pixels, m_ratio))
        setPixelSize(m_pixels);
    return QFrame::event(event);
}

QSize CaptureFrame::coveringSize(const QSize &pixels, qreal ratio) {
    // Rounding up keeps the widget at least as large as the pixels: 101 pixels at ratio 2 give 51
    // logical pixels, which cover 102.
    return QSize(int(std::ceil(pixels.width() / ratio)), int(std::ceil(pixels.height() / ratio)));
}

QSize CaptureFrame::pixelSize() const {
    if (m_pixels.isValid() && coveringSize(m_pixels, devicePixelRatioF()) == size())
        return m_pixels;
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void CaptureFrame::paintEvent(QPaintEvent *) {
    const QSize pixels = pixelSize();
    if (pixels.isEmpty())
        return;
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // Scaling by 1/ratio lets the rectangles below be given in physical pixels, so each edge is
    // one device pixel wide.
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QColor line = palette().color(QPalette::WindowText);
    const int w = pixels.width(), h = pixels.height();
    p.fillRect(0, 0, w, 1, line);
    p.fillRect(0, h - 1, w, 1, line);
    p.fillRect(0, 0, 1, h, line);
    p.fillRect(w - 1, 0, 1, h, line);
}
