#pragma once

#include "DeviceContext.h"
#include "FrameSelection.h"

#include <QRegion>
#include <QString>
#include <QWidget>

#include <vector>

class QEventLoop;
class QLineEdit;
class QMouseEvent;
class QScreen;
class QWindow;

namespace selection {

// The picture box of the full-screen window: the frozen screen shown 1:1 in physical
// pixels, with the frame, its corner handles and the hint drawn over it. With several
// monitors each has a box of its own, a window on it, all showing the one frozen desktop.
class SelectionPicture final : public QWidget {
public:
    SelectionPicture(const FrameSelection &selection, QWidget *parent);

    // Takes the picture without copying it: pixel (x, y) is desktop pixel (x, y), shown one
    // to one in this widget's device pixels. A null image is the empty picture.
    void setPicture(QImage picture);
    const QImage &picture() const { return m_main ? m_main->picture() : m_dc.image(); }
    // Shows the picture of `main` (the boxes on the other monitors).
    void showPictureOf(const SelectionPicture *main) { m_main = main; }
    // The desktop pixel at this box's top-left corner: its monitor's place on the desktop.
    void setOrigin(const QPoint &pixel) { m_origin = pixel; }
    QPoint origin() const { return m_origin; }
    // The desktop pixels this box covers.
    QRect area() const;
    // The picture as a source for BitBlt: pixel (x, y) is screen pixel (x, y).
    platform::DeviceContext *hdc() { return &m_dc; }

    // Repaints where the frame, handles and hint were and where they are now.
    void refreshOverlay();

    // The hint label's caption and where it stands (physical pixels).
    static QString hintText();
    QRect hintRect() const;
    // The read-out of the frame's place and size in screen pixels, and where it stands:
    // under the hint, so that it never covers the frame either.
    QString readoutText() const;
    QRect readoutRect() const;

    // The loupe: the pixels around the one it looks at, enlarged, drawn like the hint over
    // the frozen screen (so never part of a capture). It looks at the pointer, or while the
    // frame is dragged at the frame's corner nearest to it.
    void setLoupe(bool on);
    bool loupe() const { return m_loupe; }
    // Where the pointer is, in physical pixels.
    void setPointer(const QPoint &physical) { m_pointer = physical; }
    QPoint loupeCentre() const;
    // The enlarged pixels within a one-pixel border, and the colour label under them.
    QRect loupeRect() const;
    QRect loupeLabelRect() const;
    // The colour of the pixel looked at as "#RRGGBB"; a dash off the frozen screen.
    QString loupeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal ratio() const { return devicePixelRatioF(); }
    // Desktop pixels to this widget's coordinates.
    QRectF toLogical(const QRect &physical) const;
    QTransform desktopToWidget() const;
    QRegion overlayRegion() const;
    void paintOverlay(QPainter &p) const;
    // A label of the hint's font at `topLeft` (physical pixels), sized for `text`.
    QRect labelRect(const QPoint &topLeft, const QString &text) const;
    void paintLabel(QPainter &p, const QRect &physical, const QString &text) const;
    void paintLoupe(QPainter &p) const;

    const FrameSelection &m_selection;
    platform::ImageDC m_dc;
    QRegion m_overlay;
    bool m_loupe = false;
    QPoint m_pointer;
    QPoint m_origin;
    const SelectionPicture *m_main = nullptr;
};

} // namespace selection

// The full-screen selection window: the frozen screen with a frame of the capture size
// that the user places with the mouse or the keys and confirms with Enter (Esc cancels).
// The outcome goes to snap::RegionConfirmed and snap::SelLeft ... snap::SelHeight.
class frmFullScr final : public QWidget {
    Q_OBJECT

public:
    // The program's selection window, loaded on first use.
    static frmFullScr &instance();

    explicit frmFullScr(QWidget *parent = nullptr);
    ~frmFullScr() override;

    selection::SelectionPicture *pic;

    // shpBox: the frame in physical screen pixels; the capture commands set where it
    // starts before showing the window.
    QRect shpBox() const { return m_selection.frame(); }
    void setFramePosition(int left, int top);

    // Lays the window over the desktop (physical pixels, every monitor). With several
    // monitors this window covers the primary one and a box window each covers the others:
    // a window has one device-pixel ratio, and Qt scales one that spans monitors of
    // different ratios by one of them, so that it would show the desktop at a wrong scale.
    void coverDesktop(const QRect &desktop);
    // The windows on the other monitors, empty with one monitor.
    const std::vector<selection::SelectionPicture *> &otherScreens() const { return m_others; }

    // Shows the window modally and returns when it hides (Enter, Esc, or at once when
    // snap::HideOnActivate was set, in which case nothing is put on the screen).
    void showModal();

    // Gives back the hidden window's full-screen drawing surface; the next showing makes
    // a new one.
    void releaseSurface();

    // G: the field where the frame's place is typed as "X,Y", over the read-out; null
    // until first opened.
    QLineEdit *positionField() const { return m_positionField; }

    // Makes the hidden window's native window ahead of the first capture (but not its drawing
    // surface), so that the capture finds it ready.
    void prepareWindow();

signals:
    // Enter or Esc: the main window is to go back to its normal state.
    void restoreMainWindow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Returns false when the window hid itself.
    bool Form_Activate();
    void Form_KeyDown(int keyCode, int shift);
    void Form_KeyPress(int keyAscii);
    void showHelp();
    void openPositionField();
    // Enter in the field: a valid place moves the frame and closes it.
    void takeTypedPosition();
    // L: the loupe on or off, kept for the next run.
    void toggleLoupe();
    void closePositionField();
    void pic_MouseDown(const QPointF &p);
    void pic_MouseMove(const QPointF &p);
    void pic_MouseUp();
    void updatePointer();
    // Redraws the frame's overlay; the title carries the read-out for tools that read it.
    void refreshOverlay();
    // The desktop pixel of a mouse event that `box` received.
    QPointF physicalPosition(const selection::SelectionPicture *box,
                             const QMouseEvent *event) const;
    // pic and the boxes on the other monitors.
    std::vector<selection::SelectionPicture *> boxes() const;
    selection::SelectionPicture *boxOf(const QObject *object) const;
    // Makes or drops box windows until there is one for each of `screens`.
    void coverOtherScreens(const std::vector<QScreen *> &screens, const std::vector<QRect> &pixels);

    selection::FrameSelection m_selection;
    QEventLoop *m_modal = nullptr;
    QLineEdit *m_positionField = nullptr;
    bool m_lostActivation = false;
    // The pointer as the window received it: the widget's copy is rounded to whole
    // device-independent pixels, which loses screen pixels at a ratio above 1.
    QPointF m_windowPosition;
    quint64 m_windowTimestamp = 0;
    const QWindow *m_positionWindow = nullptr;
    std::vector<selection::SelectionPicture *> m_others;
};
