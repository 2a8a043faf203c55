/*
 * A QFrame that shows a caption in a QLabel and acts as a link: clicking the label emits Click,
 * opens the stored URL through the shell and tells m_colours about the click. The frame takes the
 * label's mouse events through eventFilter. Moves over the label or frame, releases and focus
 * changes all go to m_colours, and showColour then paints the label text in whatever ForeColor it
 * holds. Font, caption, underline and size live in the label itself, and every setter emits
 * PropertyChanged with its property name.
 */
#include "Hyperlink.h"

#include "PropertyBag.h"
#include "RuntimeError.h"
#include "Shell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The low byte is red, the next green and the third blue: 0x0000FF gives QColor(255, 0, 0). The
// top byte is ignored.
QColor fromBgr(std::uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Bit mask of the held buttons: left 1, right 2, middle 4. Left and right together give 3, and
// other buttons add nothing.
std::int16_t mouseButtons(Qt::MouseButtons buttons) {
    return std::int16_t((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                        (buttons & Qt::MiddleButton ? 4 : 0));
}

// Same scheme: shift 1, control 2, alt 4.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers) {
    return std::int16_t((modifiers & Qt::ShiftModifier ? 1 : 0) |
                        (modifiers & Qt::ControlModifier ? 2 : 0) |
                        (modifiers & Qt::AltModifier ? 4 : 0));
}

constexpr double DefaultFontSize = 8.25;

} // namespace

Hyperlink::Hyperlink(QWidget *parent) : QFrame(parent) {
    // Mouse tracking on both frame and label delivers move events with no button held, so the
    // colour logic sees plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    Label1 = new QLabel(QStringLiteral("Hyperlink"), this);
    Label1->setMouseTracking(true);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    Label1->adjustSize();

    setHoverColor(0xFFFF00);
    setActiveColor(255);
    setVisitedColor(0x800080);
    setLinkColor(0xFF0000);
    centreLabel();
}

void Hyperlink::InitProperties() {
    m_colours.Clicked = false;
    m_url.clear();
    m_colours.LinkColor = 0xFF0000;
    m_colours.HoverColor = 0xFFFF80;
    m_colours.ActiveColor = 0x0000FF;
    m_colours.VisitedColor = 0x800080;
    m_colours.ForeColor = m_colours.LinkColor;
    showColour();
}

// Font is read first because setFontObject replaces the whole font; underline and size, read after
// it, then adjust that font instead of being overwritten. AutoSize is set near the end, so the fit
// it triggers uses the final font and caption. The closing showColour displays the loaded
// ForeColor.
void Hyperlink::ReadProperties(const PropertyBag &bag) {
    // The stored font defaults to the parent widget's font, or to the control's own font when
    // there is no parent.
    const QFont containerFont = parentWidget() ? parentWidget()->font() : font();
    setFontObject(bag.ReadProperty(QStringLiteral("Font"), containerFont).value<QFont>());
    setCaption(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("Hyperlink")).toString());
    setFontUnderline(bag.ReadProperty(QStringLiteral("FontUnderline"), false).toBool());
    setFontSize(bag.ReadProperty(QStringLiteral("FontSize"), DefaultFontSize).toDouble());
    setPicture(bag.ReadProperty(QStringLiteral("Picture"), QImage()).value<QImage>());
    setStyleProperty(std::int16_t(bag.ReadProperty(QStringLiteral("Style"), 1).toInt()));
    m_colours.ForeColor = bag.ReadProperty(QStringLiteral("LinkColor"), 0xFF0000u).toUInt();
    // Stored directly: a saved click must load in design mode too, where the setter refuses.
    m_colours.Clicked = bag.ReadProperty(QStringLiteral("Clicked"), false).toBool();
    setUrl(bag.ReadProperty(QStringLiteral("Url"), QString()).toString());
    setLinkColor(bag.ReadProperty(QStringLiteral("LinkColor"), 0xFF0000u).toUInt());
    setHoverColor(bag.ReadProperty(QStringLiteral("HoverColor"), 0xFFFF80u).toUInt());
    setActiveColor(bag.ReadProperty(QStringLiteral("ActiveColor"), 0x0000FFu).toUInt());
    setVisitedColor(bag.ReadProperty(QStringLiteral("VisitedColor"), 0x800080u).toUInt());
    setBorderStyle(std::int16_t(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt()));
    setAlignment(std::int16_t(bag.ReadProperty(QStringLiteral("Alignment"), 0).toInt()));
    setAutoSize(bag.ReadProperty(QStringLiteral("AutoSize"), true).toBool());
    showColour();
}

// Every key except ForeColor is written with a default value, the same default that ReadProperties
// passes for that key.
void Hyperlink::WriteProperties(PropertyBag &bag) const {
    const QFont containerFont = parentWidget() ? parentWidget()->font() : font();
    bag.WriteProperty(QStringLiteral("Font"), Font(), containerFont);
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), QStringLiteral("Hyperlink"));
    bag.WriteProperty(QStringLiteral("FontUnderline"), FontUnderline(), false);
    bag.WriteProperty(QStringLiteral("FontSize"), FontSize(), DefaultFontSize);
    bag.WriteProperty(QStringLiteral("Picture"), m_picture, QImage());
    bag.WriteProperty(QStringLiteral("Style"), int(m_style), 1);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_colours.ForeColor);
    bag.WriteProperty(QStringLiteral("Clicked"), Clicked(), false);
    bag.WriteProperty(QStringLiteral("Url"), m_url, QString());
    bag.WriteProperty(QStringLiteral("LinkColor"), LinkColor(), 0xFF0000u);
    bag.WriteProperty(QStringLiteral("HoverColor"), HoverColor(), 0xFFFF80u);
    bag.WriteProperty(QStringLiteral("ActiveColor"), ActiveColor(), 0x0000FFu);
    bag.WriteProperty(QStringLiteral("VisitedColor"), VisitedColor(), 0x800080u);
    bag.WriteProperty(QStringLiteral("BorderStyle"), int(m_borderStyle), 0);
    bag.WriteProperty(QStringLiteral("Alignment"), int(m_alignment), 0);
    bag.WriteProperty(QStringLiteral("AutoSize"), m_autoSize, true);
}

// Font, caption, underline and size are kept only in Label1, so these getters read back from the
// label.
QFont Hyperlink::Font() const {
    return Label1->font();
}

void Hyperlink::setFontObject(const QFont &font) {
    Label1->setFont(font);
    fitToLabel();
    emit PropertyChanged(QStringLiteral("Font"));
}

QString Hyperlink::Caption() const {
    return Label1->text();
}

void Hyperlink::setCaption(const QString &caption) {
    Label1->setText(caption);
    fitToLabel();
    emit PropertyChanged(QStringLiteral("Caption"));
}

bool Hyperlink::FontUnderline() const {
    return Label1->font().underline();
}

void Hyperlink::setFontUnderline(bool on) {
    QFont font = Label1->font();
    font.setUnderline(on);
    Label1->setFont(font);
    fitToLabel();
    emit PropertyChanged(QStringLiteral("FontUnderline"));
}

double Hyperlink::FontSize() const {
    return Label1->font().pointSizeF();
}

void Hyperlink::setFontSize(double points) {
    QFont font = Label1->font();
    font.setPointSizeF(points);
    Label1->setFont(font);
    fitToLabel();
    emit PropertyChanged(QStringLiteral("FontSize"));
}

void Hyperlink::setStyleProperty(std::int16_t style) {
    m_style = style;
    emit PropertyChanged(QStringLiteral("Style"));
}

void Hyperlink::setUrl(const QString &url) {
    m_url = url;
    emit PropertyChanged(QStringLiteral("Url"));
}

void Hyperlink::setClicked(bool clicked) {
    // Only allowed in user mode; otherwise RuntimeError 387 is thrown before anything changes.
    if (!m_userMode)
        throw platform::RuntimeError(387, QStringLiteral("Setzen nicht zulässig"));
    m_colours.Clicked = clicked;
    emit PropertyChanged(QStringLiteral("Clicked"));
}

void Hyperlink::setLinkColor(std::uint32_t colour) {
    m_colours.LinkColor = colour;
    emit PropertyChanged(QStringLiteral("LinkColor"));
}

void Hyperlink::setHoverColor(std::uint32_t colour) {
    m_colours.HoverColor = colour;
    emit PropertyChanged(QStringLiteral("HoverColor"));
}

void Hyperlink::setActiveColor(std::uint32_t colour) {
    m_colours.ActiveColor = colour;
    emit PropertyChanged(QStringLiteral("ActiveColor"));
}

void Hyperlink::setVisitedColor(std::uint32_t colour) {
    m_colours.VisitedColor = colour;
    emit PropertyChanged(QStringLiteral("VisitedColor"));
}

void Hyperlink::setBorderStyle(std::int16_t style) {
    m_borderStyle = style;
    // Style 0 means no frame; any other value draws a plain box.
    setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

void Hyperlink::setAlignment(std::int16_t alignment) {
    m_alignment = alignment;
    // 1 is right, 2 is centre and any other value is left. The label is always centred vertically.
    const Qt::Alignment horizontal = alignment == 1   ? Qt::AlignRight
                                     : alignment == 2 ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    Label1->setAlignment(horizontal | Qt::AlignVCenter);
    emit PropertyChanged(QStringLiteral("Alignment"));
}

void Hyperlink::setAutoSize(bool on) {
    m_autoSize = on;
    fitToLabel();
    emit PropertyChanged(QStringLiteral("AutoSize"));
}

void Hyperlink::setPicture(const QImage &picture) {
    m_picture = picture;
    // Schedules a repaint, because paintEvent draws the picture. The label is not refitted.
    update();
    emit PropertyChanged(QStringLiteral("Picture"));
}

void Hyperlink::Refresh() {
    m_colours.refresh();
    showColour();
}

HyperlinkColours::Bounds Hyperlink::labelBounds() const {
    // The label's rectangle in the frame's coordinates, given as doubles to m_colours.
    const QRect r = Label1->geometry();
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

void Hyperlink::showColour() {
    QPalette palette = Label1->palette();
    // QLabel draws its text in the WindowText role.
    palette.setColor(QPalette::WindowText, fromBgr(m_colours.ForeColor));
    Label1->setPalette(palette);
}

void Hyperlink::centreLabel() {
    // Keeps x and centres vertically using integer halves: a frame height of 30 and a label height
    // of 13 give y = 15 - 6 = 9.
    Label1->move(Label1->x(), height() / 2 - Label1->height() / 2);
}

// With AutoSize the label takes its text's size and the control grows or shrinks with it,
// so the whole label stays visible.
void Hyperlink::fitToLabel() {
    // Without AutoSize the control keeps its current size.
    if (!m_autoSize)
        return;
    Label1->adjustSize();
    // Width ends at the label's right edge. Height never drops below its current value, so a frame
    // 30 high holding a label 13 high stays 30.
    resize(Label1->x() + Label1->width(), std::max(height(), Label1->height()));
    centreLabel();
}

bool Hyperlink::eventFilter(QObject *watched, QEvent *event) {
    if (watched != Label1)
        return QFrame::eventFilter(watched, event);
    // The label keeps its mouse events: passed on, they would count as the surface's.
    switch (event->type()) {
    case QEvent::MouseMove:
        Label1_MouseMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Presses and double clicks are swallowed, so they reach neither the label nor the frame.
        return true;
    case QEvent::MouseButtonRelease: {
        auto *release = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the label counts as a click, so pressing and dragging
        // off the label before releasing opens nothing.
        if (release->button() == Qt::LeftButton && Label1->rect().contains(release->pos()))
            Label1_Click();
        return true;
    }
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void Hyperlink::Label1_MouseMove(QMouseEvent *event) {
    const QPointF at = event->position();
    m_colours.moveOverLabel(labelBounds(), at.x(), at.y());
    showColour();
    // Hover carries the button and modifier masks plus the position as floats.
    std::int16_t button = mouseButtons(event->buttons());
    std::int16_t shift = shiftState(event->modifiers());
    float x = float(at.x());
    float y = float(at.y());
    emit Hover(button, shift, x, y);
}

void Hyperlink::Label1_Click() {
    // Click is emitted before the shell open and before m_colours.click, so its handlers run
    // first.
    emit Click();
    platform::ShellOpen(m_url, this);
    m_colours.click();
    showColour();
}

void Hyperlink::mouseMoveEvent(QMouseEvent *event) {
    m_colours.moveOverSurface(labelBounds(), event->position().x(), event->position().y());
    showColour();
    // The filter consumes the label's moves, so this handler only sees moves over the frame
    // outside the label.
    QFrame::mouseMoveEvent(event);
}

void Hyperlink::mouseReleaseEvent(QMouseEvent *event) {
    m_colours.releaseOverSurface();
    showColour();
    QFrame::mouseReleaseEvent(event);
}

void Hyperlink::focusInEvent(QFocusEvent *event) {
    m_colours.focusIn();
    showColour();
    QFrame::focusInEvent(event);
}

void Hyperlink::focusOutEvent(QFocusEvent *event) {
    m_colours.focusOut();
    showColour();
    QFrame::focusOutEvent(event);
}

void Hyperlink::resizeEvent(QResizeEvent *event) {
    // Base handling runs first; then the label is recentred for the new height.
    QFrame::resizeEvent(event);
    centreLabel();
}

void Hyperlink::paintEvent(QPaintEvent *event) {
    // The picture is drawn at the origin before QFrame paints its frame over it. The label, as a
    // child widget, is painted above both.
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }
    QFrame::paintEvent(event);
}
