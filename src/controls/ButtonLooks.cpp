/*
 * Paints a button face into an image. paint fills the client area with the face colour, lets the
 * look's routine draw caption, frame and focus rectangle, and draws pictures last. Captions are
 * drawn unsmoothed with QPainter, and measureCaption measures them with the same font settings, so
 * layout and drawing agree. Each look chooses among disabled, pressed, hovering and default states
 * from the ButtonFace fields and the ColorSet colours, with the caption placement and caption area
 * taken ready-made from the face.
 */
#include "ButtonPainter.h"

#include <QPainter>

#include <cmath>

using namespace chameleon;

namespace {

QImage probeDevice() {
    return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
}

// Font smoothing is off both when measuring and when drawing, so captions have whole-pixel edges
// like the rest of the face.
QFont unsmoothed(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

constexpr int CaptionFlags =
    Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

// The face darkens by 25 steps over the button's height; halves round to even.
int gradientStep(int i, int h) {
    // Over a height of 10, row 2 gets 5 and row 10 the full 25.
    return int(std::lrint(25.0 / h * i));
}

} // namespace

QSize measureCaption(const QFont &font, const QString &caption, int maxWidth) {
    if (caption.isEmpty())
        return {0, 0};
    // Measured on the same kind of surface the caption is drawn on.
    const QImage probe = probeDevice();
    const QFontMetrics metrics(unsmoothed(font), &probe);
    // The box is at least one pixel wide and tall enough not to limit wrapped lines, so the result
    // is the caption's natural size at this width.
    return metrics
        .boundingRect(QRect(0, 0, std::max(maxWidth, 1), 0x7FFF),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                      caption)
        .size();
}

ButtonPainter::ButtonPainter(QImage &surface, const ButtonFace &face)
    : m_canvas(surface), m_face(face), m_c(face.colors) {}

OleColor ButtonPainter::shift(OleColor color, int amount) const {
    return ShiftColor(color, amount, false, m_face.softBevel);
}

OleColor ButtonPainter::xpShift(OleColor color, int amount) const {
    return ShiftColor(color, amount, true, m_face.softBevel);
}

void ButtonPainter::paint() {
    // The whole client area is filled first, so each look draws only what differs from a flat
    // face.
    m_canvas.fill(client(), m_c.face);
    switch (m_face.look) {
    case 1:
        look1();
        break;
    case 2:
        look2();
        break;
    case 3:
        look3();
        break;
    default:
        lookOther();
        break;
    }
    // Pictures are drawn last, above caption and frame.
    pictures();
}

void ButtonPainter::frame(OleColor c1, OleColor c2, OleColor c3, OleColor c4, int offset,
                          bool flat) {
    // A negative offset moves both rings one pixel in: with offset -1 on 80 x 30, the outer ring
    // covers columns 1 to 78 and rows 1 to 28.
    const int o = std::abs(offset);
    const int right = m_face.w - 1 + offset, bottom = m_face.h - 1 + offset;
    // c1 paints the left and top edges and c2 the right and bottom. Each lineTo leaves out its end
    // point, which the next run starts on, and the last run goes one column past the start so the
    // bottom-left corner is painted too.
    m_canvas.moveTo(o, bottom);
    m_canvas.lineTo(o, o, c1);
    m_canvas.lineTo(right, o, c1);
    m_canvas.lineTo(right, bottom, c2);
    m_canvas.lineTo(o - 1, bottom, c2);
    // The inner ring, one pixel further in, uses c3 and c4 the same way; flat leaves it out.
    m_canvas.moveTo(o + 1, bottom - 1);
    if (flat)
        return;
    m_canvas.lineTo(o + 1, o + 1, c3);
    m_canvas.lineTo(right - 1, o + 1, c3);
    m_canvas.lineTo(right - 1, bottom - 1, c4);
    m_canvas.lineTo(o, bottom - 1, c4);
}

void ButtonPainter::focusRectangle() {
    // The look's setting and actual focus are both required.
    if (m_face.showFocusRect && m_face.focused)
        m_canvas.focusRect(m_face.captionArea);
}

void ButtonPainter::captionIn(const PixelRect &rect, OleColor color) {
    if (m_face.caption.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter painter(&m_canvas.surface());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(unsmoothed(m_face.font));
    painter.setPen(QColor(rgbOf(color)));
    const QRect box(rect.left, rect.top, rect.width(), rect.height());
    // Clipping keeps wrapped lines from spilling past the rectangle onto the frame.
    painter.setClipRect(box);
    painter.drawText(box, CaptionFlags, m_face.caption);
}

void ButtonPainter::specialEffectCopy(const PixelRect &rect) {
    if (m_face.specialEffect <= 0)
        return;
    // Looks 3, 4 and 14 base the copy on xpFace.
    const bool xpLook = m_face.look == 3 || m_face.look == 4 || m_face.look == 14;
    const OleColor base = xpLook ? m_c.xpFace : m_c.face;
    // Effect 2 draws the copy 40 lighter and any other positive effect 40 darker, one pixel
    // down-right of the caption.
    const int amount = m_face.specialEffect == 2 ? 40 : -40;
    captionIn(rect.moved(1, 1), ShiftColor(base, amount, m_face.look == 3, m_face.softBevel));
}

void ButtonPainter::DrawCaption(int mode) {
    const PixelRect &text = m_face.placement.text;
    const PixelRect &pressed = m_face.placement.pressedText;
    // Modes 3, 4, 6 and 7 draw the caption twice, at two offsets in two colours, and the later
    // call covers the earlier where they overlap.
    switch (mode) {
    case 0:
    case 1:
        specialEffectCopy(text);
        captionIn(text, mode == 0 ? m_c.text : m_c.textOver);
        break;
    case 2:
        specialEffectCopy(pressed);
        // The pressed caption is offset one pixel down-right; look 4 draws it in the light shade.
        captionIn(pressed, m_face.look == 4 ? m_c.light : m_c.textOver);
        break;
    case 3:
        // Looks 1 and 2 use this mode when disabled: a highlight copy down-right beneath the
        // caption in the shadow colour.
        captionIn(pressed, m_c.highlight);
        captionIn(text, m_c.shadow);
        break;
    case 4:
        captionIn(pressed, m_c.highlight);
        captionIn(text, shift(m_c.face, -48));
        break;
    case 5:
        // Used by look3Disabled: a single caption in xpFace darkened by 104.
        captionIn(text, xpShift(m_c.xpFace, -104));
        break;
    case 6:
        captionIn(text, m_c.highlight);
        captionIn(pressed, m_c.shadow);
        break;
    case 7:
        // The highlight copy sits two pixels down-right, beneath a shadow copy one pixel
        // down-right.
        captionIn(pressed.moved(1, 1), m_c.highlight);
        captionIn(pressed, m_c.shadow);
        break;
    default:
        break;
    }
}

void ButtonPainter::look1() {
    const PixelRect all = client();
    // Every state ends with a dark outline on the client edge around a frame one pixel in; pressed
    // swaps highlight and shadow.
    if (!m_face.enabled) {
        DrawCaption(3);
        frame(m_c.highlight, m_c.shadow, m_c.highlight, m_c.shadow, -1, false);
        m_canvas.outline(all, m_c.darkShadow);
    } else if (m_face.state == 2) {
        DrawCaption(2);
        frame(m_c.shadow, m_c.highlight, m_c.shadow, m_c.highlight, -1, false);
        m_canvas.outline(all, m_c.darkShadow);
        focusRectangle();
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        frame(m_c.highlight, m_c.shadow, m_c.highlight, m_c.shadow, -1, false);
        m_canvas.outline(all, m_c.darkShadow);
        focusRectangle();
    }
}

void ButtonPainter::look2() {
    const PixelRect all = client();
    // The default-button treatment requires showFocusRect as well as shownAsDefault.
    const bool asDefault = m_face.showFocusRect && m_face.shownAsDefault;
    if (!m_face.enabled) {
        DrawCaption(3);
        frame(m_c.highlight, m_c.darkShadow, m_c.light, m_c.shadow, 0, false);
    } else if (m_face.state == 2 && asDefault) {
        // Pressed as default: two flat outlines replace the shaded frame.
        DrawCaption(2);
        m_canvas.outline(all, m_c.darkShadow);
        m_canvas.outline({1, 1, m_face.w - 1, m_face.h - 1}, m_c.shadow);
        focusRectangle();
    } else if (m_face.state == 2) {
        DrawCaption(2);
        frame(m_c.darkShadow, m_c.highlight, m_c.shadow, m_c.light, 0, false);
    } else if (asDefault) {
        DrawCaption(m_face.hovering ? 1 : 0);
        // Default but not pressed: the frame moves one pixel in, leaving room for the dark outline
        // around it.
        frame(m_c.highlight, m_c.darkShadow, m_c.light, m_c.shadow, -1, false);
        focusRectangle();
        m_canvas.outline(all, m_c.darkShadow);
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        frame(m_c.highlight, m_c.darkShadow, m_c.light, m_c.shadow, 0, false);
    }
}

void ButtonPainter::look3() {
    if (!m_face.enabled)
        look3Disabled();
    else if (m_face.state == 2)
        look3Down();
    else
        look3Up();
}

void ButtonPainter::look3Frame() {
    const int w = m_face.w, h = m_face.h;
    m_canvas.outline(client(), 0x733C00);
    // The four pixels diagonally inside the outline's corners get a colour of their own.
    for (auto [x, y] : {std::pair{1, 1}, {1, h - 2}, {w - 2, 1}, {w - 2, h - 2}})
        m_canvas.setPixel(x, y, 0x7B4D10);
}

void ButtonPainter::look3InnerFrame(OleColor outer, OleColor bottom, OleColor top, OleColor second,
                                    OleColor sides) {
    const int w = m_face.w, h = m_face.h;
    // The outline spans rows 2 to h-3 and columns 1 to w-2. The lines then add row 1 and row h-2,
    // repaint row 2, and add the inner side columns 2 and w-3.
    m_canvas.outline({1, 2, w - 1, h - 2}, outer);
    m_canvas.line(2, h - 2, w - 2, h - 2, bottom);
    m_canvas.line(2, 1, w - 2, 1, top);
    m_canvas.line(1, 2, w - 1, 2, second);
    m_canvas.line(2, 3, 2, h - 3, sides);
    m_canvas.line(w - 3, 3, w - 3, h - 3, sides);
}

void ButtonPainter::look3Up() {
    const int w = m_face.w, h = m_face.h;
    const OleColor xp = m_c.xpFace;
    // Row i darkens by gradientStep(i, h), so the face darkens downwards; row 0 is left to the
    // frame, and row h lies outside the surface and is clipped.
    for (int i = 1; i <= h; ++i)
        m_canvas.line(0, i, w, i, xpShift(xp, -gradientStep(i, h)));
    // The caption comes before the frame, so a caption reaching the edge is overdrawn by it.
    DrawCaption(m_face.hovering ? 1 : 0);
    look3Frame();
    // Hovering takes precedence over focus and default when choosing the inner frame.
    if (m_face.hovering) {
        look3InnerFrame(0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF);
    } else if ((m_face.focused || m_face.shownAsDefault) && m_face.showFocusRect) {
        look3InnerFrame(0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5);
    } else {
        // Otherwise a bevel of shifted face colours: darker along bottom, right and left, lighter
        // along the top.
        m_canvas.line(2, h - 2, w - 2, h - 2, xpShift(xp, -48));
        m_canvas.line(1, h - 3, w - 2, h - 3, xpShift(xp, -32));
        m_canvas.line(w - 2, 2, w - 2, h - 2, xpShift(xp, -36));
        m_canvas.line(w - 3, 3, w - 3, h - 3, xpShift(xp, -24));
        m_canvas.line(2, 1, w - 2, 1, xpShift(xp, 16));
        m_canvas.line(1, 2, w - 2, 2, xpShift(xp, 10));
        m_canvas.line(1, 2, 1, h - 2, xpShift(xp, -5));
        m_canvas.line(2, 3, 2, h - 3, xpShift(xp, -10));
    }
}

void ButtonPainter::look3Down() {
    const int w = m_face.w, h = m_face.h;
    // The pressed face starts 32 darker and its gradient runs the other way: row h-1 takes the
    // step for 1 and row 0 the full 25, so it darkens upwards.
    const OleColor base = xpShift(m_c.xpFace, -32);
    for (int i = 1; i <= h; ++i)
        m_canvas.line(0, h - i, w, h - i, xpShift(base, -gradientStep(i, h)));
    DrawCaption(2);
    look3Frame();
    // The bevel is the reverse of look3Up's: lighter lines at bottom and right, darker at top and
    // left.
    m_canvas.line(2, h - 2, w - 2, h - 2, xpShift(base, 16));
    m_canvas.line(1, h - 3, w - 2, h - 3, xpShift(base, 10));
    m_canvas.line(w - 2, 2, w - 2, h - 2, xpShift(base, 5));
    m_canvas.line(w - 3, 3, w - 3, h - 3, m_c.xpFace);
    m_canvas.line(2, 1, w - 2, 1, xpShift(base, -32));
    m_canvas.line(1, 2, w - 2, 2, xpShift(base, -24));
    m_canvas.line(1, 2, 1, h - 2, xpShift(base, -32));
    m_canvas.line(2, 2, 2, h - 2, xpShift(base, -22));
}

void ButtonPainter::look3Disabled() {
    const int w = m_face.w, h = m_face.h;
    const OleColor xp = m_c.xpFace;
    // A disabled face has no gradient, only one flat fill 24 darker than xpFace.
    m_canvas.fill(client(), xpShift(xp, -24));
    DrawCaption(5);
    m_canvas.outline(client(), xpShift(xp, -84));
    // Same corner pattern as look3Frame, in a shifted face colour.
    for (auto [x, y] : {std::pair{1, 1}, {1, h - 2}, {w - 2, 1}, {w - 2, h - 2}})
        m_canvas.setPixel(x, y, xpShift(xp, -72));
}
