/*
 * Holds the button's properties and reacts to their changes. Setters for the look, scheme, back
 * colour and fore colour rerun SetColors. Those for the caption, normal picture and picture
 * position rerun CalcTextRects, and most setters end with redrawLast. Hiding and DisableRefresh
 * turn drawing off; Refresh and every show turn it back on.
 */
#include "chameleonButton.h"

#include "HandCursor.h"

#include <QEvent>

chameleonButton::chameleonButton(QWidget *parent) : QWidget(parent) {
    // Strong focus takes focus from both Tab and clicks, and mouse tracking delivers moves with no
    // button held, which the hover look needs.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    SetColors();
    CalcTextRects();
}

chameleonButton::~chameleonButton() = default;

void chameleonButton::Refresh() {
    // Look 11 takes a new copy of the parent's background before the colours are set.
    if (m_buttonType == 11)
        copyParentBackground();
    SetColors();
    CalcTextRects();
    m_drawingEnabled = true;
    redrawLast();
}

void chameleonButton::DisableRefresh() {
    m_drawingEnabled = false;
}

void chameleonButton::setButtonType(int look) {
    m_buttonType = look;
    // While drawing is off, the copy for look 11 waits for Refresh or the next show, both of which
    // make it.
    if (look == 11 && m_drawingEnabled)
        copyParentBackground();
    // The xp face depends on the look.
    SetColors();
    // The window's shape follows the look, so the resize steps run again.
    resizeSteps();
    redrawLast();
}

void chameleonButton::setCaption(const QString &caption) {
    m_caption = caption;
    // The access key comes from the new caption before the layout is recalculated.
    SetAccessKeys();
    CalcTextRects();
    redrawLast();
}

void chameleonButton::setColorScheme(int scheme) {
    m_colorScheme = scheme;
    SetColors();
    redrawLast();
}

void chameleonButton::setShowFocusRect(bool on) {
    m_showFocusRect = on;
    redrawLast();
}

void chameleonButton::setBackColor(OleColor color) {
    m_backColor = color;
    SetColors();
    redrawLast();
}

void chameleonButton::setBackOver(OleColor color) {
    // No SetColors here, unlike setBackColor.
    m_backOver = color;
    redrawLast();
}

void chameleonButton::setForeColor(OleColor color) {
    m_foreColor = color;
    SetColors();
    redrawLast();
}

void chameleonButton::setForeOver(OleColor color) {
    m_foreOver = color;
    redrawLast();
}

void chameleonButton::setMaskColor(OleColor color) {
    m_maskColor = color;
    redrawLast();
}

void chameleonButton::setMousePointer(int pointer) {
    m_mousePointer = pointer;
    applyMousePointer();
}

void chameleonButton::setMouseIcon(const std::optional<QCursor> &icon) {
    m_mouseIcon = icon;
    applyMousePointer();
}

void chameleonButton::setPictureNormal(const QImage &picture) {
    m_pictureNormal = picture;
    CalcTextRects();
    redrawLast();
}

void chameleonButton::setPictureOver(const QImage &picture) {
    m_pictureOver = picture;
    redrawLast();
}

void chameleonButton::setUseMaskColor(bool on) {
    m_useMaskColor = on;
    redrawLast();
}

void chameleonButton::setSoftBevel(bool on) {
    m_softBevel = on;
    redrawLast();
}

void chameleonButton::setPicturePosition(int position) {
    m_picturePosition = position;
    CalcTextRects();
    redrawLast();
}

void chameleonButton::setUseGreyscale(bool on) {
    m_useGreyscale = on;
    redrawLast();
}

void chameleonButton::setSpecialEffect(int effect) {
    m_specialEffect = effect;
}

void chameleonButton::setHandPointer(bool on) {
    m_handPointer = on;
    // Turning the hand off sets pointer 1 with no icon, not the values held before.
    if (on) {
        m_mouseIcon = handCursor();
        m_mousePointer = 99;
    } else {
        m_mouseIcon.reset();
        m_mousePointer = 1;
    }
    applyMousePointer();
    redrawLast();
}

void chameleonButton::setCheckBoxBehaviour(bool on) {
    m_checkBoxBehaviour = on;
}

void chameleonButton::setValue(bool on) {
    m_value = on;
    redrawLast();
}

void chameleonButton::setFontBold(bool on) {
    QFont f = font();
    f.setBold(on);
    // setFont raises FontChange, whose handler in changeEvent recomputes the caption layout and
    // redraws.
    setFont(f);
}

void chameleonButton::setFontItalic(bool on) {
    QFont f = font();
    f.setItalic(on);
    setFont(f);
}

void chameleonButton::setFontUnderline(bool on) {
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void chameleonButton::setFontSize(short size) {
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
}

void chameleonButton::setFontName(const QString &name) {
    QFont f = font();
    // The name becomes the only family in the list.
    f.setFamilies({name});
    setFont(f);
}

void chameleonButton::setShownAsDefault(bool on) {
    m_shownAsDefault = on;
    redrawLast();
}

void chameleonButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    resizeSteps();
}

void chameleonButton::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_buttonType == 11)
        copyParentBackground();
    // Showing turns drawing on whatever DisableRefresh did, and the redraw starts again from state
    // 0.
    m_drawingEnabled = true;
    SetColors();
    Redraw(0, true);
}

void chameleonButton::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // While hidden nothing is drawn until showEvent turns drawing back on.
    m_drawingEnabled = false;
}

void chameleonButton::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
        // The system colours, or the parent's, have changed; a custom scheme keeps its own.
        if (m_colorScheme != 2) {
            SetColors();
            redrawLast();
        }
        break;
    case QEvent::FontChange:
        CalcTextRects();
        redrawLast();
        break;
    case QEvent::EnabledChange:
        // Redrawn so the face follows the enabled state.
        redrawLast();
        break;
    default:
        break;
    }
}
