#pragma once

#include <QFrame>

// The capture frame `Imgh`: a border of exactly the capture size in physical screen pixels,
// also on a scaled screen, so that it covers on the screen what the selection frame covers.
// Its widget geometry only takes the mouse for dragging.
class CaptureFrame final : public QFrame {
    Q_OBJECT
public:
    explicit CaptureFrame(QWidget *parent = nullptr);

    void setPixelSize(const QSize &pixels);
    // The size set, or, once the widget has been resized otherwise, its size in pixels.
    QSize pixelSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize coveringSize(const QSize &pixels) const;

    QSize m_pixels;
};
