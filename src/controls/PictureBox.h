#pragma once

#include "DeviceContext.h"

#include <QImage>
#include <QWidget>

#include <memory>

// A picture box: shows a picture and keeps a persistent drawing surface (its "image")
// that blits and drawing calls land on. The surface is the size of the box.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    void setBackColor(const QColor &color);
    QColor backColor() const { return m_backColor; }

    // When set, the box sizes itself to show each new picture whole, and its drawing surface
    // holds exactly the picture's pixels, also where a scaled screen needs part of a logical
    // pixel more for them.
    void setAutoSize(bool on) { m_autoSize = on; }
    // The box size that shows all of the picture's pixels: its logical size rounded up.
    static QSize sizeShowingWhole(const QImage &picture);

    // Replaces the picture; the drawing surface starts again from it.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // What is drawn on the box now (its persistent drawing surface).
    const QImage &image() const { return m_image; }
    // Makes what is drawn the box's picture.
    void takeImageAsPicture() { m_picture = m_image; }

    // The drawing surface as a device context; transfers into it repaint the box.
    platform::DeviceContext *hdc();

    // Drawing settings that the paint tools use.
    int drawWidth = 1;
    QColor fillColor = Qt::black;
    int fillStyle = 1; // 0 solid, 1 transparent

signals:
    // A new picture replaced what was drawn.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class SurfaceDC;
    void rebuildSurface();

    QColor m_backColor;
    bool m_autoSize = false;
    QImage m_picture;
    QImage m_image;
    std::unique_ptr<SurfaceDC> m_dc;
};
