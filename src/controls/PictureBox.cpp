/*
 * Keeps a persistent RGB32 drawing surface, the back colour with the picture on top. paintEvent
 * copies it to the screen, and SurfaceDC hands its pixels to device-context drawing. Every change
 * of picture or back colour rebuilds the surface and so discards what was drawn; a resize keeps
 * it.
 */
#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

class PictureBox::SurfaceDC final : public platform::DeviceContext {
public:
    explicit SurfaceDC(PictureBox &box) : m_box(box) {}
    platform::PixelView pixels() override { return platform::viewOf(m_box.m_image); }
    // Only the touched rectangle is scheduled for repaint.
    void changed(const QRect &rect) override { m_box.update(rect); }

private:
    PictureBox &m_box;
};

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent), m_backColor(palette().color(QPalette::Window)),
      m_dc(std::make_unique<SurfaceDC>(*this)) {
    // Every pixel is painted from the opaque surface, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    rebuildSurface();
}

PictureBox::~PictureBox() = default;

void PictureBox::setBackColor(const QColor &color) {
    m_backColor = color;
    rebuildSurface();
    update();
}

void PictureBox::setPicture(const QImage &picture) {
    m_picture = picture;
    if (m_autoSize && !picture.isNull())
        resize(sizeShowingWhole(picture));
    rebuildSurface();
    update();
    emit pictureChanged();
}

QSize PictureBox::sizeShowingWhole(const QImage &picture) {
    const QSizeF size = picture.deviceIndependentSize();
    // The tiny subtraction stops an exact size that division leaves a hair too large from rounding
    // up: 150 pixels at ratio 1.5 give 100, and 151 give 101.
    return {int(std::ceil(size.width() - 1e-9)), int(std::ceil(size.height() - 1e-9))};
}

platform::DeviceContext *PictureBox::hdc() {
    return m_dc.get();
}

void PictureBox::rebuildSurface() {
    const qreal dpr = m_picture.isNull() ? devicePixelRatioF() : m_picture.devicePixelRatio();
    const QSize pixels = m_autoSize && !m_picture.isNull()
                             ? m_picture.size()
                             : (QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1));
    QImage surface(pixels, QImage::Format_RGB32);
    surface.setDevicePixelRatio(dpr);
    surface.fill(m_backColor);
    if (!m_picture.isNull()) {
        QPainter p(&surface);
        p.drawImage(0, 0, m_picture);
    }
    m_image = surface;
}

void PictureBox::resizeEvent(QResizeEvent *) {
    // Keep what was drawn, as far as it still fits.
    const QImage old = m_image;
    rebuildSurface();
    QPainter p(&m_image);
    // The rebuilt surface already holds the picture, and the old drawing goes on top of it,
    // cropped if the box shrank.
    p.drawImage(0, 0, old);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    // Past a surface that ends inside a logical pixel, the back colour.
    if (!QRectF(QPointF(0, 0), m_image.deviceIndependentSize()).contains(event->rect()))
        p.fillRect(event->rect(), m_backColor);
    p.drawImage(event->rect(), m_image,
                QRectF(QPointF(event->rect().topLeft()) * m_image.devicePixelRatio(),
                       QSizeF(event->rect().size()) * m_image.devicePixelRatio()));
}
