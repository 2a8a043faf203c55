/*
 * Shows the frozen desktop in one or more full-screen windows and lets the user move the selection
 * frame over it with mouse, keys or a typed position. Mouse and key events from every picture box
 * come through frmFullScr's event filter and key handler, are turned into physical desktop pixels
 * and handed to the shared FrameSelection. After each change every box repaints only its old and
 * new overlay region. showModal runs a local event loop that hideEvent ends. Form_KeyPress records
 * whether the selection was confirmed and then hides the window.
 */
#include "frmFullScr.h"

#include "MessageBox.h"
#include "MousePointer.h"
#include "Screen.h"
#include "Settings.h"
#include "WindowStacking.h"
#include "snap.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <utility>

namespace selection {

namespace {

const QColor FrameColor(255, 0, 0);
const QColor HintBack(255, 255, 225);

// paintLabel draws with this font and labelRect measures with it, so label sizes match their text
// only while both use the same font.
QFont hintFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

// The frame's border lies on its outermost pixels.
std::array<QRect, 4> borderLines(const QRect &f) {
    // For frame (20, 20, 128, 128) the lines are row 20, row 147, column 20 and column 147.
    return {QRect(f.x(), f.y(), f.width(), 1), QRect(f.x(), f.y() + f.height() - 1, f.width(), 1),
            QRect(f.x(), f.y(), 1, f.height()), QRect(f.x() + f.width() - 1, f.y(), 1, f.height())};
}

} // namespace

SelectionPicture::SelectionPicture(const FrameSelection &selection, QWidget *parent)
    : QWidget(parent), m_selection(selection) {
    // Every pixel is painted from the picture: no background fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void SelectionPicture::setPicture(QImage picture) {
    // Only the region repainted by update() shows the new picture; the overlay regions are kept.
    m_dc = platform::ImageDC(std::move(picture));
    update();
}

QRect SelectionPicture::area() const {
    // Physical desktop pixels this box covers: its logical size times the device pixel ratio,
    // starting at m_origin.
    return QRect(m_origin, (QSizeF(size()) * ratio()).toSize());
}

QRectF SelectionPicture::toLogical(const QRect &physical) const {
    const QRect at = physical.translated(-m_origin);
    // Shifts the rectangle by the origin and divides by the ratio; for example, with ratio 1.5 and
    // origin (1920, 0), (2070, 30, 15, 15) becomes (100, 20, 10, 10).
    return QRectF(at.x() / ratio(), at.y() / ratio(), at.width() / ratio(), at.height() / ratio());
}

QTransform SelectionPicture::desktopToWidget() const {
    // translate() acts on points before the scale, so a desktop point p maps to (p - origin) /
    // ratio.
    return QTransform::fromScale(1 / ratio(), 1 / ratio()).translate(-m_origin.x(), -m_origin.y());
}

QString SelectionPicture::hintText() {
    return QStringLiteral("Enter=Auswahl, ESC=Abbruch");
}

// Measured in logical pixels with 3 px padding on each side and 1 px above and below, then scaled
// up and rounded up to whole physical pixels. With ratio 1.5, a 100 × 13 text gives 106 × 15
// logical pixels, which becomes 159 × 23 physical.
QRect SelectionPicture::labelRect(const QPoint &topLeft, const QString &text) const {
    const QFontMetrics metrics(hintFont());
    const QSizeF logical(metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    return QRect(topLeft, QSize(int(std::ceil(logical.width() * ratio())),
                                int(std::ceil(logical.height() * ratio()))));
}

QRect SelectionPicture::hintRect() const {
    return labelRect(hintPosition(m_selection.frame()), hintText());
}

QString SelectionPicture::readoutText() const {
    const QRect frame = m_selection.frame();
    return QStringLiteral("X %1, Y %2, %3 × %4 px")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

QRect SelectionPicture::readoutRect() const {
    const QRect hint = hintRect();
    // The read-out sits directly below the hint, with its left edge in line with the hint's.
    return labelRect(QPoint(hint.x(), hint.y() + hint.height()), readoutText());
}

void SelectionPicture::setLoupe(bool on) {
    m_loupe = on;
}

QPoint SelectionPicture::loupeCentre() const {
    // While dragging, the loupe shows the frame corner being moved rather than the exact pointer
    // pixel.
    return m_selection.dragging() ? nearestCorner(m_selection.frame(), m_pointer) : m_pointer;
}

// Returns only the enlarged square. The box that gets placed is also tall enough for the colour
// label below it, so the label does not cover the things the loupe avoids.
QRect SelectionPicture::loupeRect() const {
    const QRect frame = m_selection.frame();
    // The frame widened by half a handle on each side, so that the handles centred on its corners
    // are avoided as well.
    const QRect avoid[] = {
        frame.adjusted(-HandleSize / 2, -HandleSize / 2, HandleSize / 2, HandleSize / 2),
        hintRect(), readoutRect()};
    // 15 × 8 = 120 enlarged pixels plus a 1 px black border on each side gives 122.
    const int side = LoupeSpan * LoupeZoom + 2;
    // Sized for the widest colour text, so the box does not change size from one pixel to the
    // next.
    const QSize label = labelRect(QPoint(), QStringLiteral("#DDDDDD")).size();
    const QSize box(std::max(side, label.width()), side + label.height());
    // Beside the pixel it looks at; when that is inside the frame, beside the frame instead.
    const QPoint anchors[] = {loupeCentre(), nearestCorner(frame, loupeCentre())};
    // On the monitor of the pixel it looks at: not across two, nor where none shows it.
    const QRect placed = placeBeside(anchors, box, avoid, m_selection.screenAt(loupeCentre()));
    // The label's extra height and width are dropped here; loupeLabelRect puts the label under
    // this square.
    return QRect(placed.topLeft(), QSize(side, side));
}

QRect SelectionPicture::loupeLabelRect() const {
    const QRect loupe = loupeRect();
    return labelRect(QPoint(loupe.x(), loupe.y() + loupe.height()), loupeText());
}

QString SelectionPicture::loupeText() const {
    const QPoint centre = loupeCentre();
    // The pointer can be on desktop pixels that the picture does not hold, for example in a gap
    // between monitors.
    if (!picture().valid(centre))
        return QStringLiteral("–");
    // Alpha is masked off and the result is padded to six upper-case hex digits: pixel 0xFF0A2B3C
    // gives "#0A2B3C".
    return QStringLiteral("#%1")
        .arg(picture().pixel(centre) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .toUpper();
}

// The logical area that paintOverlay can touch. It must cover everything drawn there, or the next
// refresh will leave stale pixels behind.
QRegion SelectionPicture::overlayRegion() const {
    const QRect frame = m_selection.frame();
    QRegion region;
    for (const QRect &line : borderLines(frame))
        region += toLogical(line).toAlignedRect();
    for (int i = 0; i < 4; ++i)
        region += toLogical(handleRect(frame, i)).toAlignedRect();
    region += toLogical(hintRect()).toAlignedRect();
    region += toLogical(readoutRect()).toAlignedRect();
    if (m_loupe) {
        region += toLogical(loupeRect()).toAlignedRect();
        region += toLogical(loupeLabelRect()).toAlignedRect();
    }
    return region;
}

void SelectionPicture::refreshOverlay() {
    const QRegion now = overlayRegion();
    // Repaints the old region too, so that the overlay's previous position is painted over again
    // from the picture.
    update(m_overlay + now);
    m_overlay = now;
}

void SelectionPicture::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QImage &image = picture();
    const qreal r = ratio();
    const QRectF shown = toLogical(image.rect());
    // Only the dirty parts are drawn. Any part outside the picture is filled black first, then
    // whatever lies inside is copied from the matching physical pixels (logical × ratio + origin).
    for (const QRect &part : event->region()) {
        const QRectF target = QRectF(part).intersected(shown);
        if (target != QRectF(part))
            p.fillRect(part, Qt::black);
        if (!target.isEmpty())
            p.drawImage(target, image,
                        QRectF(target.x() * r + m_origin.x(), target.y() * r + m_origin.y(),
                               target.width() * r, target.height() * r));
    }
    // The whole overlay is drawn, but the painter is clipped to the dirty region. m_overlay is
    // reset so that the next refreshOverlay also clears what this paint left.
    paintOverlay(p);
    m_overlay = overlayRegion();
}

void SelectionPicture::paintOverlay(QPainter &p) const {
    const QRect frame = m_selection.frame();
    // Frame and handles in device pixels, so that they sit on exact screen pixels.
    p.save();
    p.setWorldTransform(desktopToWidget());
    const QBrush border =
        m_selection.borderDotted() ? QBrush(FrameColor, Qt::Dense4Pattern) : QBrush(FrameColor);
    for (const QRect &line : borderLines(frame))
        p.fillRect(line, border);
    for (int i = 0; i < 4; ++i) {
        const QRect handle = handleRect(frame, i);
        p.fillRect(handle, Qt::black);
        // Each handle is a 1 px black ring around a white inside.
        p.fillRect(handle.adjusted(1, 1, -1, -1), Qt::white);
    }
    p.restore();

    paintLabel(p, hintRect(), hintText());
    paintLabel(p, readoutRect(), readoutText());
    if (m_loupe)
        paintLoupe(p);
}

void SelectionPicture::paintLoupe(QPainter &p) const {
    const QRect loupe = loupeRect();
    const QPoint centre = loupeCentre();
    // Whole screen pixels to whole screen pixels: each one a square of LoupeZoom pixels.
    QImage enlarged = picture()
                          .copy(loupeSource(centre))
                          .scaled(LoupeSpan * LoupeZoom, LoupeSpan * LoupeZoom,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // With ratio 1, one image pixel falls on one physical pixel under the desktop transform.
    enlarged.setDevicePixelRatio(1);
    p.save();
    p.setWorldTransform(desktopToWidget());
    p.fillRect(loupe, Qt::black);
    p.drawImage(loupe.topLeft() + QPoint(1, 1), enlarged);
    // The crosshair leaves the middle pixel whole and outlines it.
    const QRect inner = loupe.adjusted(1, 1, -1, -1);
    // The middle source pixel is number 7 of 15, so it starts 56 px into the inner area. For a
    // loupe at (100, 100) the inner area starts at (101, 101), the cell covers (157, 157) to (164,
    // 164) and the ring (156, 156) to (165, 165).
    const QRect cell(inner.topLeft() + QPoint(LoupeSpan / 2, LoupeSpan / 2) * LoupeZoom,
                     QSize(LoupeZoom, LoupeZoom));
    const QRect ring = cell.adjusted(-1, -1, 1, 1);
    const QColor cross(0, 0, 0, 160);
    // The crosshair runs through the cell's middle (161 in that example) and stops one pixel short
    // of the ring on each side.
    const int midX = cell.x() + LoupeZoom / 2;
    const int midY = cell.y() + LoupeZoom / 2;
    p.fillRect(QRect(QPoint(midX, inner.top()), QPoint(midX, ring.top() - 1)), cross);
    p.fillRect(QRect(QPoint(midX, ring.bottom() + 1), QPoint(midX, inner.bottom())), cross);
    p.fillRect(QRect(QPoint(inner.left(), midY), QPoint(ring.left() - 1, midY)), cross);
    p.fillRect(QRect(QPoint(ring.right() + 1, midY), QPoint(inner.right(), midY)), cross);
    for (const QRect &line : borderLines(ring))
        p.fillRect(line, Qt::white);
    p.restore();
    paintLabel(p, loupeLabelRect(), loupeText());
}

// The labels' text scales with the screen like any other text.
void SelectionPicture::paintLabel(QPainter &p, const QRect &physical, const QString &text) const {
    const QRectF label = toLogical(physical);
    // The rectangle is converted to logical coordinates here, so the text is laid out at the
    // font's normal logical size.
    p.fillRect(label, HintBack);
    p.setPen(Qt::black);
    p.setFont(hintFont());
    p.drawText(label, Qt::AlignCenter, text);
}

} // namespace selection

namespace {

int vbKeyCode(int qtKey) {
    using namespace selection;
    // Return and the keypad's Enter both count as vbKeyReturn.
    static constexpr std::pair<int, int> codes[] = {
        {Qt::Key_Return, vbKeyReturn},
        {Qt::Key_Enter, vbKeyReturn},
        {Qt::Key_Escape, vbKeyEscape},
        {Qt::Key_PageUp, vbKeyPageUp},
        {Qt::Key_PageDown, vbKeyPageDown},
        {Qt::Key_End, vbKeyEnd},
        {Qt::Key_Home, vbKeyHome},
        {Qt::Key_Left, vbKeyLeft},
        {Qt::Key_Up, vbKeyUp},
        {Qt::Key_Right, vbKeyRight},
        {Qt::Key_Down, vbKeyDown},
        {Qt::Key_F1, vbKeyF1},
    };
    for (const auto &[qt, vb] : codes) {
        if (qt == qtKey)
            return vb;
    }
    // Keys that are not in the table reach Form_KeyDown as 0.
    return 0;
}

int shiftState(Qt::KeyboardModifiers modifiers) {
    using namespace selection;
    return (modifiers & Qt::ShiftModifier ? vbShiftMask : 0) |
           (modifiers & Qt::ControlModifier ? vbCtrlMask : 0) |
           (modifiers & Qt::AltModifier ? vbAltMask : 0);
}

const QString HelpText = QStringLiteral(
    "Der Rahmen zeigt den Ausschnitt, der zum Bild wird.\n\n"
    "Verschieben: in den Rahmen klicken und mit gedrückter Maustaste ziehen, oder mit den "
    "Pfeiltasten um ein Pixel (mit Umschalt um zehn Pixel); Bild auf, Bild ab, Pos1 und "
    "Ende verschieben schräg. G öffnet ein Feld für die Stelle als X,Y. L schaltet die Lupe "
    "ein und aus.\n\n"
    "Enter übernimmt den Ausschnitt, ESC bricht ab.");

} // namespace

frmFullScr &frmFullScr::instance() {
    static QPointer<frmFullScr> form;
    if (!form) {
        form = new frmFullScr;
        // The lambda needs no capture because form is static. The QPointer turns null when the
        // form is deleted, so a later call builds a new one.
        QObject::connect(qApp, &QApplication::aboutToQuit, form, [] { delete form; });
    }
    return *form;
}

frmFullScr::frmFullScr(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::BypassWindowManagerHint) {
    setWindowTitle(QStringLiteral("Quilma"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The picture box fills this window. Its mouse events go through eventFilter rather than its
    // own handlers.
    pic = new selection::SelectionPicture(m_selection, this);
    pic->installEventFilter(this);
    // The pointer is followed also when no button is down, so that the loupe opens where it is.
    pic->setMouseTracking(true);
    pic->setLoupe(settings::readLoupe());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->virtualGeometry());
        // The virtual desktop's logical size scaled by the primary screen's ratio; coverDesktop
        // later replaces it with the grabbed size.
        m_selection.setDesktopSize(screen->virtualGeometry().size() * screen->devicePixelRatio());
    }
    m_selection.Form_Load();
}

frmFullScr::~frmFullScr() = default;

void frmFullScr::setFramePosition(int left, int top) {
    m_selection.moveFrameTo(QPoint(left, top));
    refreshOverlay();
}

void frmFullScr::coverDesktop(const QRect &desktop) {
    m_selection.setDesktopSize(desktop.size());
    const std::vector<platform::ScreenArea> areas = platform::screenAreas();
    // With one screen a single window covers the whole desktop. Its logical geometry is the
    // physical rectangle divided by this window's ratio, so 3840 × 2160 at ratio 1.5 becomes 2560
    // × 1440.
    if (areas.size() < 2) {
        m_selection.setScreens({});
        coverOtherScreens({}, {});
        pic->setOrigin(desktop.topLeft());
        const qreal ratio = devicePixelRatioF();
        const QRect logical = QRectF(desktop.x() / ratio, desktop.y() / ratio,
                                     desktop.width() / ratio, desktop.height() / ratio)
                                  .toAlignedRect();
        setGeometry(logical);
        pic->setGeometry(0, 0, logical.width(), logical.height());
        return;
    }
    std::vector<QRect> pixels;
    std::vector<QScreen *> others;
    for (const platform::ScreenArea &area : areas) {
        pixels.push_back(area.pixels);
        // The first area belongs to this window. The others get their own top-level boxes, with
        // pixel areas paired by order from the second area on.
        if (area.screen != areas.front().screen)
            others.push_back(area.screen);
    }
    m_selection.setScreens(pixels);
    setScreen(areas.front().screen);
    setGeometry(areas.front().screen->geometry());
    pic->setOrigin(areas.front().pixels.topLeft());
    pic->setGeometry(0, 0, width(), height());
    coverOtherScreens(others, std::vector<QRect>(pixels.begin() + 1, pixels.end()));
}

void frmFullScr::coverOtherScreens(const std::vector<QScreen *> &screens,
                                   const std::vector<QRect> &pixels) {
    // Deleting a box would also delete the position field when the field is its child.
    while (m_others.size() > screens.size()) {
        // The field outlives the window it stood in.
        if (m_positionField && m_positionField->parentWidget() == m_others.back()) {
            m_positionField->hide();
            m_positionField->setParent(this);
        }
        delete m_others.back();
        m_others.pop_back();
    }
    while (m_others.size() < screens.size()) {
        // setWindowFlags with this window's flags turns the child box into a frameless top-level
        // window. showPictureOf makes it show pic's frozen picture.
        auto *box = new selection::SelectionPicture(m_selection, this);
        box->setWindowFlags(windowFlags());
        box->setWindowTitle(windowTitle());
        box->showPictureOf(pic);
        box->setMouseTracking(true);
        box->setLoupe(pic->loupe());
        box->installEventFilter(this);
        m_others.push_back(box);
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // The screen, geometry and origin are set on every call, so existing boxes also follow a
        // changed monitor layout.
        m_others[i]->setScreen(screens[i]);
        m_others[i]->setGeometry(screens[i]->geometry());
        m_others[i]->setOrigin(pixels[i].topLeft());
    }
}

// pic always comes first; the order of the others matches m_others.
std::vector<selection::SelectionPicture *> frmFullScr::boxes() const {
    std::vector<selection::SelectionPicture *> all{pic};
    all.insert(all.end(), m_others.begin(), m_others.end());
    return all;
}

selection::SelectionPicture *frmFullScr::boxOf(const QObject *object) const {
    for (selection::SelectionPicture *box : boxes()) {
        if (box == object)
            return box;
    }
    return nullptr;
}

void frmFullScr::showModal() {
    // Guards against a second nested loop. If Form_Activate returns false, the window was hidden
    // during activation and no loop starts.
    if (m_modal || !Form_Activate())
        return;
    pic->setGeometry(rect());
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modal = &loop;
    for (selection::SelectionPicture *box : m_others) {
        box->show();
        // Filtering the native windows lets eventFilter record window-level mouse positions, which
        // physicalPosition prefers.
        if (QWindow *window = box->windowHandle())
            window->installEventFilter(this);
    }
    show();
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // Nothing manages this window's focus: the keys stay here until it hides.
    grabKeyboard();
    // If the window is already hidden, for example by a key handled during show, there is nothing
    // to wait for.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The loop has ended because hideEvent quit it.
    m_modal = nullptr;
}

void frmFullScr::releaseSurface() {
    // Only a hidden window gives up its native surface and the other monitors' boxes.
    if (isVisible())
        return;
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    // The next capture makes them anew, for the monitors there are then.
    coverOtherScreens({}, {});
}

void frmFullScr::prepareWindow() {
    // The drawing surface is not made: a program waiting in the tray should not hold one.
    if (!isVisible())
        create();
}

bool frmFullScr::Form_Activate() {
    m_selection.PlaceFrame();
    const QPoint pointer = platform::desktopPixel(QCursor::pos());
    // All boxes get the same pointer position, so the loupe appears wherever the pointer is when
    // the window is activated.
    for (selection::SelectionPicture *box : boxes())
        box->setPointer(pointer);
    refreshOverlay();
    updatePointer();
    platform::setScreenMousePointer(platform::vbDefault);
    if (snap::HideOnActivate) {
        // Taken before the window is mapped: it never reaches the screen.
        snap::HideOnActivate = false;
        hide();
        return false;
    }
    return true;
}

void frmFullScr::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange && isVisible()) {
        // Showing counts as the first activation; later ones follow a deactivation.
        if (!isActiveWindow())
            m_lostActivation = true;
        else if (m_lostActivation) {
            m_lostActivation = false;
            Form_Activate();
        }
    }
    QWidget::changeEvent(event);
}

void frmFullScr::hideEvent(QHideEvent *event) {
    for (selection::SelectionPicture *box : m_others)
        box->hide();
    releaseKeyboard();
    if (m_positionField) {
        m_positionField->releaseKeyboard();
        m_positionField->hide();
    }
    m_lostActivation = false;
    // Hiding, by any path, ends the modal loop of showModal.
    if (m_modal)
        m_modal->quit();
    QWidget::hideEvent(event);
}

void frmFullScr::keyPressEvent(QKeyEvent *event) {
    // The keypad modifier is ignored; any other modifier makes G and L go through the ordinary key
    // mapping.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (event->key() == Qt::Key_G && plain) {
        openPositionField();
        return;
    }
    if (event->key() == Qt::Key_L && plain) {
        toggleLoupe();
        return;
    }
    const int code = vbKeyCode(event->key());
    Form_KeyDown(code, shiftState(event->modifiers()));
    if (code == selection::vbKeyEscape || code == selection::vbKeyReturn)
        Form_KeyPress(code);
}

void frmFullScr::openPositionField() {
    if (!m_positionField) {
        m_positionField = new QLineEdit(this);
        m_positionField->setPlaceholderText(QStringLiteral("X,Y"));
        m_positionField->installEventFilter(this);
    }
    const QRect frame = m_selection.frame();
    m_positionField->setText(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y()));
    m_positionField->selectAll();
    // Over the read-out, which it replaces while open, on the monitor where that stands.
    selection::SelectionPicture *box = pic;
    for (selection::SelectionPicture *other : m_others) {
        // A later monitor that holds the read-out wins; when none does, the field goes in this
        // window.
        if (other->area().contains(other->readoutRect().topLeft()))
            box = other;
    }
    QWidget *window = box == pic ? static_cast<QWidget *>(this) : box;
    if (m_positionField->parentWidget() != window)
        m_positionField->setParent(window);
    const qreal ratio = box->devicePixelRatioF();
    // Converts the read-out from desktop pixels to the chosen box's logical coordinates. The field
    // is at least as wide as the read-out and as tall as its own size hint.
    const QRect readout = box->readoutRect().translated(-box->origin());
    const QSize hint = m_positionField->sizeHint();
    m_positionField->setGeometry(int(readout.x() / ratio), int(readout.y() / ratio),
                                 std::max(hint.width(), int(readout.width() / ratio)),
                                 hint.height());
    m_positionField->show();
    m_positionField->raise();
    m_positionField->setFocus();
    // The keys that this window holds go to the field while it is open.
    if (isVisible())
        m_positionField->grabKeyboard();
}

void frmFullScr::toggleLoupe() {
    // pic's state decides the new state for every box, and the new state is stored in the
    // settings.
    const bool on = !pic->loupe();
    for (selection::SelectionPicture *box : boxes())
        box->setLoupe(on);
    settings::writeLoupe(on);
    refreshOverlay();
}

void frmFullScr::takeTypedPosition() {
    const std::optional<QPoint> typed = selection::typedPosition(m_positionField->text());
    // If the text is not two whole numbers, the field stays open with what was typed.
    if (!typed)
        return;
    m_selection.moveFrameInside(*typed);
    closePositionField();
    refreshOverlay();
}

void frmFullScr::closePositionField() {
    m_positionField->releaseKeyboard();
    m_positionField->hide();
    setFocus();
    // The keyboard grab returns to this window only while it is on the screen.
    if (isVisible())
        grabKeyboard();
}

void frmFullScr::Form_KeyDown(int keyCode, int shift) {
    // Help blocks until its message box is closed; the key is then still passed on to the
    // selection.
    if (keyCode == selection::vbKeyF1)
        showHelp();
    m_selection.keyDown(keyCode, shift);
    refreshOverlay();
}

void frmFullScr::showHelp() {
    // The window manager stacks the box among its own windows, all below this one, and
    // may restack it when it gets the focus: while the box is up this window keeps
    // stepping down under it.
    QTimer watch;
    int ticks = 0;
    // Every 20 ms, while a modal widget other than this is active, this window is stacked below
    // it. The last argument turns true after 15 ticks, which is about 300 ms.
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (box && box != this)
            platform::stackBelow(this, box, ++ticks > 15);
    });
    watch.start(20);
    // The grab is released so the message box can receive keys; it is taken back afterwards only
    // if the window is still visible.
    releaseKeyboard();
    platform::MsgBox(HelpText, platform::vbOKOnly, {}, this);
    watch.stop();
    if (isVisible()) {
        raise();
        activateWindow();
        grabKeyboard();
    }
}

void frmFullScr::Form_KeyPress(int keyAscii) {
    if (keyAscii == selection::vbKeyEscape) {
        snap::RegionConfirmed = false;
    } else {
        platform::setScreenMousePointer(platform::vbHourglass);
        // Lets the hourglass pointer appear before control returns to the caller.
        QApplication::processEvents();
        snap::RegionConfirmed = true;
    }
    // hide() ends the modal loop before the main window is told to come back.
    hide();
    emit restoreMainWindow();
}

bool frmFullScr::eventFilter(QObject *watched, QEvent *event) {
    // Enter and Esc belong to the field while it is open, not to the selection.
    if (watched == m_positionField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            takeTypedPosition();
        else if (key == Qt::Key_Escape)
            closePositionField();
        else
            return false;
        return true;
    }
    const bool mouse =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
        event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease;
    if (mouse && watched->isWindowType()) {
        const auto *e = static_cast<QMouseEvent *>(event);
        // The window-level position is only remembered here and the event passes on; the box's
        // copy of the same event then uses it.
        m_windowPosition = e->position();
        m_windowTimestamp = e->timestamp();
        m_positionWindow = static_cast<const QWindow *>(watched);
        return false;
    }
    // Only mouse events from one of the boxes are handled here; anything else goes to the default
    // filter.
    const selection::SelectionPicture *box = mouse ? boxOf(watched) : nullptr;
    if (!box)
        return QWidget::eventFilter(watched, event);
    const auto *e = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pic_MouseDown(physicalPosition(box, e));
        break;
    case QEvent::MouseMove:
        pic_MouseMove(physicalPosition(box, e));
        break;
    default:
        pic_MouseUp();
        break;
    }
    // Swallowing the event keeps the box's own handlers from seeing it.
    return true;
}

QPointF frmFullScr::physicalPosition(const selection::SelectionPicture *box,
                                     const QMouseEvent *event) const {
    // The box fills its window, which has the pointer as the window system gave it. A
    // pointer held by a drag reaches past the window, on the same scale.
    const QWidget *window = box->window();
    QPointF p = box->mapTo(window, event->position());
    // The window-level position is used only for the same event (matching timestamp and window)
    // and only if it lies within 2 px of the mapped one.
    if (event->timestamp() == m_windowTimestamp && m_positionWindow == window->windowHandle() &&
        (m_windowPosition - p).manhattanLength() <= 2)
        p = m_windowPosition;
    const qreal ratio = window->devicePixelRatioF();
    // Scaled by the window's ratio, rounded to whole pixels, then offset by the box's origin. With
    // ratio 1.5 and origin (1920, 0), (100.4, 20) becomes (2071, 30).
    return QPointF(box->origin()) + QPointF(std::round(p.x() * ratio), std::round(p.y() * ratio));
}

void frmFullScr::pic_MouseDown(const QPointF &p) {
    for (selection::SelectionPicture *box : boxes())
        box->setPointer(p.toPoint());
    m_selection.mouseDown(p);
    updatePointer();
    refreshOverlay();
}

void frmFullScr::pic_MouseMove(const QPointF &p) {
    for (selection::SelectionPicture *box : boxes())
        box->setPointer(p.toPoint());
    if (m_selection.dragging()) {
        m_selection.mouseMove(p);
        refreshOverlay();
    } else if (pic->loupe()) {
        // Only the loupe moved: the title's read-out stays.
        for (selection::SelectionPicture *box : boxes())
            box->refreshOverlay();
    }
}

void frmFullScr::pic_MouseUp() {
    m_selection.mouseUp();
    updatePointer();
    refreshOverlay();
}

void frmFullScr::refreshOverlay() {
    for (selection::SelectionPicture *box : boxes())
        box->refreshOverlay();
    // The title carries the same read-out as the label.
    setWindowTitle(QStringLiteral("Quilma – ") + pic->readoutText());
}

void frmFullScr::updatePointer() {
    std::vector<QWidget *> windows{this};
    windows.insert(windows.end(), m_others.begin(), m_others.end());
    for (QWidget *window : windows) {
        // Every window shows the move pointer while dragging, including monitors where the drag
        // did not start.
        if (m_selection.dragging())
            window->setCursor(Qt::SizeAllCursor);
        else
            window->unsetCursor();
    }
}
