#pragma once

#include <QImage>
#include <QWidget>

class cDIBSection;

// The picture area of the main window (`picImage`): shows its picture at its natural size,
// or, once a buffer has been rendered into it, that buffer unscaled. One pixel of either is
// one physical screen pixel, also on a scaled screen, as in the selection and the editor.
// Only the part that is exposed gets converted and painted, so a zoomed picture many times
// the size of the viewport costs no second copy.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget *parent = nullptr);

    // Shows the picture and takes its size; a rendered buffer is no longer shown.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    // Takes the buffer's size and shows its pixels. The buffer must stay alive and unchanged
    // while it is shown; pass null (or a new picture) before releasing it.
    void showBuffer(const cDIBSection *buffer);
    const cDIBSection *buffer() const { return m_buffer; }

    // Size in pixels of what is shown (the buffer, else the picture).
    QSize pixelSize() const;
    // What is shown, as a picture of its own.
    QImage shownPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void takeSize(const QSize &pixels);

    QImage m_picture;
    const cDIBSection *m_buffer = nullptr;
};
