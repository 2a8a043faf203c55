/*
 * Shows either a QImage or a borrowed cDIBSection so that one source pixel is one physical screen
 * pixel. setPicture and showBuffer each replace what is shown, resize the widget through takeSize
 * and schedule a repaint; event repeats the resize when the window reaches a screen of another
 * scale. paintEvent undoes the device pixel ratio and, for each exposed rectangle, fills what lies
 * beyond the source with the window colour and copies only the part inside it.
 */
#include "PictureArea.h"

#include "cDIBSection.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

PictureArea::PictureArea(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// The physical pixels under a rectangle of the widget, whole pixels that cover it.
QRect toPhysical(const QRect &logical, qreal ratio) {
    // At ratio 1.5 the rectangle (1, 1, 3, 3) scales to start at 1.5 and end at 6, and
    // toAlignedRect widens it to (1, 1, 5, 5), so no partly covered pixel is left unpainted.
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                  logical.height() * ratio)
        .toAlignedRect();
}

} // namespace

void PictureArea::setPicture(const QImage &picture) {
    m_picture = picture;
    m_buffer = nullptr;
    if (!picture.isNull())
        takeSize(picture.size());
    update();
}

void PictureArea::showBuffer(const cDIBSection *buffer) {
    m_buffer = buffer;
    takeSize(buffer ? QSize(buffer->width(), buffer->Height()) : QSize());
    update();
}

void PictureArea::takeSize(const QSize &pixels) {
    const qreal ratio = devicePixelRatioF();
    // Rounding up keeps the whole source inside the widget: 101 pixels at ratio 2 give 51 logical
    // pixels, which are 102 physical, and the extra column gets the window colour.
    resize(int(std::ceil(pixels.width() / ratio)), int(std::ceil(pixels.height() / ratio)));
}

bool PictureArea::event(QEvent *event) {
    // On a monitor of another scale the picture keeps one pixel a screen pixel.
    if (event->type() == QEvent::ScreenChangeInternal && !pixelSize().isEmpty())
        takeSize(pixelSize());
    return QWidget::event(event);
}

QSize PictureArea::pixelSize() const {
    if (m_buffer)
        return QSize(m_buffer->width(), m_buffer->Height());
    return m_picture.size();
}

QImage PictureArea::shownPicture() const {
    if (!m_buffer)
        return m_picture;
    const platform::PixelView source = m_buffer->view();
    if (source.isNull())
        return {};
    QImage picture(source.width, source.height, QImage::Format_RGB32);
    platform::BitBlt(platform::viewOf(picture), 0, 0, source.width, source.height, source, 0, 0);
    return picture;
}

void PictureArea::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // Painted in physical pixels: each pixel of the picture on one pixel of the screen.
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const platform::PixelView source = m_buffer ? m_buffer->view() : platform::PixelView{};
    const QRect covered =
        m_buffer ? QRect(0, 0, source.width, source.height) : QRect(QPoint(), m_picture.size());

    for (const QRect &exposed : event->region()) {
        const QRect r = toPhysical(exposed, ratio);
        // Exposed parts beyond the source, such as that rounded-up column or room a layout adds,
        // are painted with the window background, since the widget paints opaquely.
        for (const QRect &rest : QRegion(r).subtracted(covered))
            p.fillRect(rest, palette().window());
        const QRect shown = r.intersected(covered);
        if (shown.isEmpty())
            continue;
        // Only the shown part of the buffer is blitted into a tile, so a large buffer is never
        // converted whole.
        if (!source.isNull()) {
            QImage tile(shown.size(), QImage::Format_RGB32);
            platform::BitBlt(platform::viewOf(tile), 0, 0, shown.width(), shown.height(), source,
                             shown.x(), shown.y());
            p.drawImage(shown.topLeft(), tile);
        } else {
            p.drawImage(QRectF(shown), m_picture, QRectF(shown)); // whatever its own ratio
        }
    }
}
