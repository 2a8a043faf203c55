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
    bool event(QEvent *event) override;

private:
    static QSize coveringSize(const QSize &pixels, qreal ratio);

    QSize m_pixels;
    // The device-pixel ratio the size was set at.
    qreal m_ratio = 1;
};
