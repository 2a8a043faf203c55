// The capture frame and the zoomable, scrollable view of the main window.

#include "Form1.h"

#include "PictureArea.h"
#include "PictureBox.h"
#include "Screen.h"
#include "Settings.h"
#include "ZoomView.h"
#include "cDIBSection.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Hands the frame's mouse events to the window's handlers.
class FrameMouse final : public QObject {
public:
    using Handler = std::function<void(QMouseEvent *)>;
    // A double click counts as a press, so it starts a drag just like a single click.
    FrameMouse(QObject *parent, Handler down, Handler move, Handler up)
        : QObject(parent), m_down(std::move(down)), m_move(std::move(move)), m_up(std::move(up)) {}

protected:
    // Each mouse event that is handed on is also consumed, so the frame widget itself never gets
    // it; all other events go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_down(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            m_move(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            m_up(static_cast<QMouseEvent *>(event));
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    Handler m_down, m_move, m_up;
};

// The zoomed copy is made in place, so that a buffer of the right size is used again; one
// that cannot have the size becomes a new, empty buffer.
bool giveSize(std::unique_ptr<cDIBSection> &buffer, std::int32_t width, std::int32_t height) {
    // A buffer that already has a device context at exactly this size is kept as it is.
    if (buffer && buffer->hdc() && buffer->width() == width && buffer->Height() == height)
        return true;
    if (!buffer)
        buffer = std::make_unique<cDIBSection>();
    // Create can throw std::overflow_error for sizes it cannot hold. Both the throw and a false
    // result leave a fresh empty buffer and return false, so the caller writes nothing into it.
    try {
        if (buffer->Create(width, height))
            return true;
    } catch (const std::overflow_error &) {
    }
    buffer = std::make_unique<cDIBSection>();
    return false;
}

} // namespace

void Form1::connectZoomView() {
    m_unzoomed = std::make_unique<cDIBSection>();
    connect(Slider1, &QSlider::valueChanged, this, &Form1::Slider1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form1::VScroll1_Change);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
    connect(m_zhilfe, &QAction::triggered, this, &Form1::setCaptureHelp);
    Imgh->installEventFilter(new FrameMouse(
        this, [this](QMouseEvent *e) { Imgh_MouseDown(e); },
        [this](QMouseEvent *e) { Imgh_MouseMove(e); },
        [this](QMouseEvent *e) { Imgh_MouseUp(e); }));
}

// The zoomed buffer is only valid while m_showingZoomed is set; takeSourceIntoBuffer clears the
// flag whenever the source changes.
const cDIBSection &Form1::PicBuffer() const {
    return m_showingZoomed ? *m_zoomed : *m_unzoomed;
}

void Form1::Imgh_MouseDown(QMouseEvent *event) {
    // The override cursor is pushed once per drag, so the single restore in Imgh_MouseUp balances
    // it even after a double click.
    if (!Dragging)
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
    Dragging = true;
    GrabX = zoom::grabOffset(event->position().x());
    GrabY = zoom::grabOffset(event->position().y());
}

void Form1::Imgh_MouseMove(QMouseEvent *event) {
    if (!Dragging)
        return;
    Imgh->move(zoom::draggedPosition(Imgh->x(), event->position().x(), GrabX),
               zoom::draggedPosition(Imgh->y(), event->position().y(), GrabY));
    placeHandles();
}

void Form1::Imgh_MouseUp(QMouseEvent *) {
    if (Dragging)
        QApplication::restoreOverrideCursor();
    Dragging = false;
}

void Form1::m_zhilfe_Click() {
    setCaptureHelp(!m_zhilfe->isChecked());
}

void Form1::setCaptureHelp(bool on) {
    m_zhilfe->setChecked(on);
    // A hidden frame gets no release: end a drag here.
    if (!on)
        Imgh_MouseUp(nullptr);
    showCaptureFrame(on);
    settings::writeCaptureHelp(on);
}

void Form1::Slider1_Change() {
    // Loading is set while resetZoom moves the slider to 100, so loading a picture does not also
    // resample it.
    if (Loading)
        return;
    setCursor(Qt::WaitCursor);
    // Every zoom starts again from the saved original in picsav, so repeated zooming does not
    // build on earlier resampling.
    picImage->setPicture(picsav->picture());
    PicWidth = picImage->pixelSize().width();
    PicHeight = picImage->pixelSize().height();
    takeSourceIntoBuffer(picImage->picture());
    const int value = Slider1->value();
    Resample(zoom::scaledSize(value, PicWidth), zoom::scaledSize(value, PicHeight));
    PicWidth = picImage->pixelSize().width();
    PicHeight = picImage->pixelSize().height();
    showPictureSize();
    unsetCursor();
}

void Form1::loadWorkspacePicture(const QImage &picture) {
    picImage->setPicture(picture);
    picsav->setPicture(picImage->picture());
    PicWidth = picImage->pixelSize().width();
    PicHeight = picImage->pixelSize().height();
    takeSourceIntoBuffer(picImage->picture());
    showPictureSize();
    Slider1->setEnabled(true);
}

// The buffer of the unzoomed picture is made again only when the picture has changed:
// its bytes would come out the same.
void Form1::takeSourceIntoBuffer(const QImage &picture) {
    m_showingZoomed = false;
    // A null picture is always rebuilt, because its cache key says nothing about the buffer.
    if (!picture.isNull() && picture.cacheKey() == m_unzoomedKey && m_unzoomed->hdc())
        return;
    // The old zoomed copy belongs to the previous source and is dropped.
    m_zoomed.reset();
    m_unzoomed->CreateFromPicture(picture);
    m_unzoomedKey = picture.cacheKey();
}

void Form1::Resample(std::int32_t lW, std::int32_t lH) {
    const cDIBSection &from = PicBuffer();
    // If the source is already at the requested size, no copy is made and the view stays as it is.
    if (lW == from.width() && lH == from.Height())
        return;
    // When the zoomed copy is itself the source, it cannot be written into while it is read, so a
    // new buffer is made; a failed resample leaves an empty one.
    if (&from == m_zoomed.get()) {
        std::unique_ptr<cDIBSection> to = from.Resample(lH, lW);
        m_zoomed = to ? std::move(to) : std::make_unique<cDIBSection>();
    } else if (giveSize(m_zoomed, lW, lH)) {
        from.ResampleInto(*m_zoomed);
    }
    m_showingZoomed = true;
    Render();
}

void Form1::Render() {
    picImage->showBuffer(&PicBuffer());
}

void Form1::showPictureSize() {
    // The bars scroll the picture area, whose pixels are the screen's logical ones.
    VScrollMax = zoom::scrollMaximum(picImage->height(), platform::twipsPerPixelY());
    HScrollMax = zoom::scrollMaximum(picImage->width(), platform::twipsPerPixelX());
    // The bars stay at zero when the picture fits inside the view.
    VScroll1->setMaximum(std::max<int>(0, VScrollMax));
    HScroll1->setMaximum(std::max<int>(0, HScrollMax));
    VScroll1->setValue(0);
    HScroll1->setValue(0);
    // The picture goes back to the top-left corner, matching both bars set to zero.
    picImage->move(0, 0);
    Label1->setText(zoom::labelText(Slider1->value(), PicWidth, PicHeight));
    Label1->adjustSize();
}

void Form1::VScroll1_Change() {
    picImage->move(picImage->x(), -std::int16_t(VScroll1->value()));
}

void Form1::HScroll1_Change() {
    picImage->move(-std::int16_t(HScroll1->value()), picImage->y());
}
