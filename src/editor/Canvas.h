#pragma once

#include "PictureBox.h"
#include "modDraw.h"

#include <QRect>

// The editor's drawing surface: a picture box that can show its picture enlarged, each
// picture pixel on zoom × zoom device pixels, with a grid between the pixels from GridZoom
// on, and a dashed frame (in picture pixels) for what a tool is marking.
class Canvas : public PictureBox {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    static constexpr int MinZoom = 1, MaxZoom = 8, GridZoom = 4;
    int zoom() const { return m_zoom; }
    // Sets the zoom (clamped) and the box's size for it.
    void setZoom(int zoom);
    // The box size that shows all of the picture's pixels at the zoom.
    QSize zoomedSize() const;
    // The picture pixel under a device position measured from the box's first device pixel.
    QPoint pixelAt(QPointF device) const;

    // Repaints what shows these picture pixels, and nothing else.
    void updatePixels(const modDraw::PixelRect &pixels);

    void setMarquee(const QRect &pixels);
    QRect marquee() const { return m_marquee; }
    // The text caret, in picture pixels; none when invalid.
    void setCaret(const QRect &pixels);
    QRect caret() const { return m_caret; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_zoom = 1;
    QRect m_marquee;
    QRect m_caret;
};
