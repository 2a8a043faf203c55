#include "PictureArea.h"

#include "cDIBSection.h"

#include <QPaintEvent>
#include <QPainter>

PictureArea::PictureArea(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureArea::setPicture(const QImage &picture) {
    m_picture = picture;
    m_buffer = nullptr;
    if (!picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void PictureArea::showBuffer(const cDIBSection *buffer) {
    m_buffer = buffer;
    resize(buffer ? QSize(buffer->width(), buffer->Height()) : QSize());
    update();
}

void PictureArea::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const platform::PixelView source = m_buffer ? m_buffer->view() : platform::PixelView{};
    QRect covered;
    if (!source.isNull())
        covered = QRect(0, 0, source.width, source.height);
    else if (!m_buffer && !m_picture.isNull())
        covered = QRect(QPoint(), m_picture.deviceIndependentSize().toSize());

    for (const QRect &r : event->region().subtracted(covered))
        p.fillRect(r, palette().window());
    for (const QRect &r : event->region().intersected(covered)) {
        if (!source.isNull()) {
            QImage tile(r.size(), QImage::Format_RGB32);
            platform::BitBlt(platform::viewOf(tile), 0, 0, r.width(), r.height(), source, r.x(),
                             r.y());
            p.drawImage(r.topLeft(), tile);
        } else {
            const qreal dpr = m_picture.devicePixelRatio();
            p.drawImage(r, m_picture, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
        }
    }
}
