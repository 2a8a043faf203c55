/*
 * Turns mouse, keyboard, focus and shortcut events into the button's own signals and looks.
 * Presses draw state 2 and releases draw state 0 through Redraw. A click needs both the press and
 * the release inside the button's shaped area, and clickHandling flips a toggle button's value
 * before emitting Click. Hover is tracked by m_overTracking and m_hovering: the first move with no
 * button held starts it and emits MouseOver, and checkMouseLeft ends it once and emits MouseOut.
 * SetAccessKeys registers an Alt shortcut for the caption's access key, and event turns that
 * shortcut into a click.
 */
#include "InputCodes.h"
#include "chameleonButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>

using namespace input;

namespace {

// Only the left button clicks, and a right press never changes the face.
constexpr short LeftButton = 1, RightButton = 2;

} // namespace

bool chameleonButton::IsMouseOver(const QPointF &position) const {
    // toPoint rounds to the nearest pixel before the rectangle and mask tests.
    const QPoint pixel = position.toPoint();
    if (!rect().contains(pixel))
        return false;
    // Cut corners belong to whatever lies below the button.
    return mask().isEmpty() || mask().contains(pixel);
}

void chameleonButton::mouseDown(short button, short shift, QPointF position) {
    float x = float(position.x()), y = float(position.y());
    emit MouseDown(button, shift, x, y);
    m_lastButton = button;
    // A right press is still reported through MouseDown but leaves the face unpressed.
    if (button != RightButton)
        Redraw(2, false);
}

void chameleonButton::mousePressEvent(QMouseEvent *event) {
    // m_pressed records that this widget saw the press, so a release with no matching press gives
    // no Click.
    m_pressed = true;
    mouseDown(mouseButtonsOf(event->button()), shiftOf(event->modifiers()), event->position());
}

void chameleonButton::mouseMoveEvent(QMouseEvent *event) {
    short buttons = mouseButtonsOf(event->buttons());
    short shift = shiftOf(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseMove(buttons, shift, x, y);
    const bool over = IsMouseOver(event->position());
    // Moves while the right button or several buttons are held change nothing on screen.
    if (buttons == 0 || buttons == LeftButton) {
        if (!over) {
            Redraw(0, false);
        } else if (buttons == 0 && !m_hovering) {
            m_overTracking = true;
            m_hovering = true;
            Redraw(0, true);
            emit MouseOver();
        } else if (buttons == LeftButton) {
            m_hovering = true;
            Redraw(2, false);
            m_hovering = false;
        }
    }
    if (!over)
        checkMouseLeft();
}

void chameleonButton::mouseReleaseEvent(QMouseEvent *event) {
    short button = mouseButtonsOf(event->button());
    short shift = shiftOf(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseUp(button, shift, x, y);
    if (button != RightButton)
        Redraw(0, false);
    // This is read before m_pressed is cleared, and a release outside the shaped area cancels the
    // click.
    const bool click = m_pressed && IsMouseOver(event->position());
    m_pressed = false;
    if (click)
        clickHandling();
    if (!IsMouseOver(event->position()))
        checkMouseLeft();
}

void chameleonButton::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click shows the pressed look; like any press of a double
    // click it gives no second Click.
    m_pressed = false;
    // The double-click event replaces a second press event, so the pressed look is drawn here. The
    // position passed is (0, 0), not the pointer's.
    if (m_lastButton == LeftButton)
        mouseDown(LeftButton, shiftOf(event->modifiers()), QPointF(0, 0));
}

void chameleonButton::clickHandling() {
    // Only a left-button click on an enabled button counts, which is why event sets m_lastButton
    // to the left button before calling this.
    if (m_lastButton != LeftButton || !Enabled())
        return;
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    Redraw(0, true);
    // repaint paints at once instead of queueing, so the new face is on screen before any Click
    // handler runs.
    repaint();
    emit Click();
}

void chameleonButton::keyPressEvent(QKeyEvent *event) {
    short code = virtualKeyOf(event->key());
    short shift = shiftOf(event->modifiers());
    emit KeyDown(code, shift);
    m_lastKey = code;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Space:
        // Space only shows the pressed face; the click comes when Space is released.
        Redraw(2, false);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusPreviousChild();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextChild();
        break;
    default:
        // Enter, Escape and the like stay with the window.
        handled = false;
        break;
    }
    const QString text = event->text();
    // Characters below 32 are control codes and give no KeyPress.
    if (!text.isEmpty() && text.at(0).unicode() >= 32) {
        short ascii = short(text.at(0).unicode());
        emit KeyPress(ascii);
    }
    // Keys left unaccepted go on to the parent widget.
    event->setAccepted(handled);
}

void chameleonButton::keyReleaseEvent(QKeyEvent *event) {
    // A held key repeats its press only, as the platform's key messages do.
    if (event->isAutoRepeat())
        return;
    short code = virtualKeyOf(event->key());
    short shift = shiftOf(event->modifiers());
    emit KeyUp(code, shift);
    // Only a Space release that follows a Space press clicks; pressing any other key in between
    // breaks the pair.
    if (m_lastKey == vbKeySpace && code == vbKeySpace) {
        if (m_checkBoxBehaviour)
            m_value = !m_value;
        Redraw(0, false);
        repaint();
        emit Click();
    }
}

void chameleonButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    m_hasFocus = true;
    redrawLast();
}

void chameleonButton::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    m_hasFocus = false;
    redrawLast();
}

void chameleonButton::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    checkMouseLeft();
}

// Leaving is told by the toolkit's leave event (and by moves outside while the mouse is
// held), where the button used to poll the cursor every 3 ms.
void chameleonButton::checkMouseLeft() {
    // m_overTracking makes leaving happen once per hover, so later calls from leaveEvent or from
    // moves outside return here.
    if (!m_overTracking)
        return;
    m_overTracking = false;
    m_hovering = false;
    Redraw(0, true);
    emit MouseOut();
}

void chameleonButton::SetAccessKeys() {
    // The previous shortcut is released first, so a changed caption leaves no stale Alt key
    // behind.
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    m_accessKey = chameleon::SetAccessKeys(m_caption);
    if (m_accessKey.isNull())
        return;
    const QChar upper = m_accessKey.toUpper();
    // The shortcut is Alt plus the upper-case letter; for example, an access key s gives Alt+S.
    m_shortcutId =
        grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(upper.unicode()))));
}

bool chameleonButton::event(QEvent *event) {
    if (event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent *>(event)->shortcutId() == m_shortcutId && m_shortcutId != 0) {
        m_lastButton = LeftButton;
        clickHandling();
        return true;
    }
    return QWidget::event(event);
}

void chameleonButton::applyMousePointer() {
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    // Pointer 99 uses the custom icon when one is loaded, and 1 to 15 index the shapes table.
    // Zero, out-of-range numbers and 99 without an icon unset the cursor, so the parent's cursor
    // applies.
    if (m_mousePointer == 99 && m_mouseIcon)
        setCursor(*m_mouseIcon);
    else if (m_mousePointer > 0 && m_mousePointer < int(std::size(shapes)))
        setCursor(shapes[m_mousePointer]);
    else
        unsetCursor();
}
