// Looks 4 to 14 and the pictures. No window of the program uses them; each keeps the order
// of caption, edges and fills that its look is known by and picks its own details.
#include "ButtonPainter.h"

#include <QPainter>

using namespace chameleon;

// Chooses the routine for looks 4 to 14 from m_face.look. Looks 7, 8 and 12 share lookFlat, which
// checks the look again.
void ButtonPainter::lookOther() {
    switch (m_face.look) {
    case 4:
        look4();
        break;
    case 5:
        look5();
        break;
    case 6:
        look6();
        break;
    case 7:
    case 8:
    case 12:
        lookFlat();
        break;
    case 9:
        look9();
        break;
    case 11:
        look11();
        break;
    case 13:
        look13();
        break;
    case 14:
        look14();
        break;
    default:
        // Look 10 is the face alone; unknown looks draw nothing but pictures.
        break;
    }
}

// Draws the caption first, then the edges over it. Each state passes its own shift amounts on
// xpFace, and only the hovered up state outlines in accent1.
void ButtonPainter::look4() {
    const int w = m_face.w, h = m_face.h;
    const OleColor face = m_c.xpFace;
    // Draws a one-pixel outline, one corner pixel just inside each corner, then the inner top and
    // left lines in topLeft and the bottom and right lines in bottomRight. With w 75 and h 23 the
    // corner pixels land at (1,1), (1,21), (73,1) and (73,21).
    const auto edges = [&](OleColor outline, OleColor corner, OleColor topLeft,
                           OleColor bottomRight) {
        m_canvas.outline(client(), outline);
        for (auto [x, y] : {std::pair{1, 1}, {1, h - 2}, {w - 2, 1}, {w - 2, h - 2}})
            m_canvas.setPixel(x, y, corner);
        m_canvas.line(2, 1, w - 2, 1, topLeft);
        m_canvas.line(1, 2, 1, h - 2, topLeft);
        m_canvas.line(2, h - 2, w - 2, h - 2, bottomRight);
        m_canvas.line(w - 2, 2, w - 2, h - 2, bottomRight);
    };
    if (!m_face.enabled) {
        DrawCaption(3);
        edges(shift(face, -64), shift(face, -48), face, shift(face, -16));
    } else if (m_face.state == 2) {
        DrawCaption(2);
        edges(shift(face, -112), shift(face, -80), shift(face, -48), shift(face, -8));
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        const OleColor outline = m_face.hovering ? m_c.accent1 : shift(face, -112);
        edges(outline, shift(face, -80), shift(face, 24), shift(face, -40));
    }
}

// Nested outlines: dark outside, shadow or highlight inside. The up state adds two shadow pixels
// at the inner bottom-left and top-right corners, plus a highlight outline inset by two.
void ButtonPainter::look5() {
    const int w = m_face.w, h = m_face.h;
    if (!m_face.enabled) {
        DrawCaption(4);
        m_canvas.outline(client(), m_c.shadow);
    } else if (m_face.state == 2) {
        m_canvas.outline(client(), m_c.darkShadow);
        m_canvas.outline({1, 1, w - 1, h - 1}, m_c.shadow);
        m_canvas.line(2, 2, w - 2, 2, m_c.shadow);
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        m_canvas.outline(client(), m_c.darkShadow);
        m_canvas.setPixel(1, h - 2, m_c.shadow);
        m_canvas.setPixel(w - 2, 1, m_c.shadow);
        m_canvas.outline({2, 2, w - 2, h - 2}, m_c.highlight);
    }
}

// Pressed swaps the highlight and shadow of the flat frame. A disabled button gets no focus
// rectangle.
void ButtonPainter::look6() {
    if (!m_face.enabled) {
        DrawCaption(4);
        frame(m_c.highlight, m_c.shadow, 0, 0, 0, true);
    } else if (m_face.state == 2) {
        DrawCaption(2);
        frame(m_c.shadow, m_c.highlight, 0, 0, 0, true);
        focusRectangle();
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        frame(m_c.highlight, m_c.shadow, 0, 0, 0, true);
        focusRectangle();
    }
}

// Raised frames differ per look: 7 is a two-colour flat frame, 8 a four-colour frame, 12 a
// two-colour frame with offset -1. Up buttons show it only while hovering, disabled ones always.
// Pressed 8 swaps both colour pairs, while 7 and 12 swap their two colours and keep their offset.
void ButtonPainter::lookFlat() {
    const int look = m_face.look;
    const auto raised = [&] {
        if (look == 7)
            frame(m_c.highlight, m_c.shadow, 0, 0, 0, true);
        else if (look == 8)
            frame(m_c.highlight, m_c.darkShadow, m_c.light, m_c.shadow, 0, false);
        else
            frame(m_c.highlight, m_c.shadow, 0, 0, -1, true);
    };
    if (!m_face.enabled) {
        DrawCaption(3);
        raised();
    } else if (m_face.state == 2) {
        DrawCaption(2);
        if (look == 8)
            frame(m_c.darkShadow, m_c.highlight, m_c.shadow, m_c.light, 0, false);
        else
            frame(m_c.shadow, m_c.highlight, 0, 0, look == 7 ? 0 : -1, true);
        focusRectangle();
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
        if (m_face.hovering)
            raised();
        focusRectangle();
    }
}

// A disabled button draws only the caption. Fills come before the caption and the outline after
// it. A pressed button is filled only while hovering, with accent1 blended toward white by 96.
void ButtonPainter::look9() {
    if (!m_face.enabled) {
        DrawCaption(4);
        return;
    }
    if (m_face.state == 2) {
        if (m_face.hovering)
            m_canvas.fill(client(), BlendToWhite(m_c.accent1, 96));
        DrawCaption(2);
        m_canvas.outline(client(), m_c.accent1);
    } else {
        m_canvas.fill(client(), m_face.hovering ? m_c.accent2 : m_c.face);
        DrawCaption(m_face.hovering ? 1 : 0);
        m_canvas.outline(client(), m_face.hovering ? m_c.accent1 : m_c.shadow);
    }
    focusRectangle();
}

void ButtonPainter::look11() {
    // The painter is scoped to this block, so its painting on the surface has ended before the
    // caption is drawn.
    if (!m_face.background.isNull()) {
        QPainter painter(&m_canvas.surface());
        painter.drawImage(0, 0, m_face.background);
    }
    if (!m_face.enabled) {
        DrawCaption(3);
        return;
    }
    DrawCaption(m_face.state == 2 ? 2 : m_face.hovering ? 1 : 0);
    focusRectangle();
}

void ButtonPainter::look13() {
    // Builds one RowSpan per pixel row. Enabled buttons fill the spans with the face colour, and
    // only the pressed state adds a shadow rim; a disabled button draws a rectangular frame
    // instead.
    const std::vector<RowSpan> ellipse = MakeRegion(13, m_face.w, m_face.h);
    if (!m_face.enabled) {
        DrawCaption(3);
        frame(m_c.highlight, m_c.shadow, 0, 0, 0, true);
        return;
    }
    m_canvas.fillRegion(ellipse, m_c.face);
    if (m_face.state == 2) {
        // The ellipse's rim: the first and last pixel of every row, and the end rows whole.
        for (int y = 0; y < int(ellipse.size()); ++y) {
            const RowSpan row = ellipse[size_t(y)];
            if (y == 0 || y == int(ellipse.size()) - 1) {
                m_canvas.line(row.left, y, row.right, y, m_c.shadow);
            } else if (row.right > row.left) {
                m_canvas.setPixel(row.left, y, m_c.shadow);
                m_canvas.setPixel(row.right - 1, y, m_c.shadow);
            }
        }
        DrawCaption(2);
    } else {
        DrawCaption(m_face.hovering ? 1 : 0);
    }
}

// Disabled and pressed fill with face shifted by +16 and -16. The up state uses xpFace, and its
// dark outline is drawn last, over the caption.
void ButtonPainter::look14() {
    const int w = m_face.w, h = m_face.h;
    const OleColor face = m_c.xpFace;
    if (!m_face.enabled) {
        m_canvas.fill(client(), shift(m_c.face, 16));
        m_canvas.line(1, 1, w - 1, 1, m_c.light);
        DrawCaption(6);
    } else if (m_face.state == 2) {
        m_canvas.fill(client(), shift(m_c.face, -16));
        m_canvas.line(1, 1, w - 1, 1, m_c.shadow);
        DrawCaption(7);
        focusRectangle();
    } else {
        m_canvas.fill(client(), face);
        m_canvas.line(1, 1, w - 1, 1, shift(face, 24));
        m_canvas.line(1, h - 2, w - 1, h - 2, shift(face, -40));
        // The accent outline marks the default button only while focus rectangles are shown.
        if (m_face.shownAsDefault && m_face.showFocusRect)
            m_canvas.outline({1, 1, w - 1, h - 1}, m_c.accent1);
        DrawCaption(m_face.hovering ? 1 : 0);
        m_canvas.outline(client(), m_c.darkShadow);
        focusRectangle();
    }
}

namespace {

// Expects ARGB32 pixels, since each scan line is read as QRgb, and keeps each pixel's alpha.
// lighter maps 0 to 128 and 255 to 255, squeezing grey into the upper half.
QImage greyed(QImage image, bool lighter) {
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            int v = qGray(p);
            if (lighter)
                v = v / 2 + 128;
            row[x] = qRgba(v, v, v, qAlpha(p));
        }
    }
    return image;
}

} // namespace

void ButtonPainter::pictures() {
    // The hover picture is used only while hovering, when it is set and the look is not 9. With no
    // picture, nothing is drawn.
    const bool over = m_face.hovering && !m_face.pictureOver.isNull() && m_face.look != 9;
    const QImage &picture = over ? m_face.pictureOver : m_face.pictureNormal;
    if (picture.isNull())
        return;
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Pixels whose RGB matches the mask colour, ignoring alpha, become fully transparent. Pictures
    // with their own alpha channel are left alone.
    if (!picture.hasAlphaChannel() && m_face.useMaskColor) {
        const QRgb mask = rgbOf(m_c.mask) & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] & 0xFFFFFF) == mask)
                    row[x] = 0;
        }
    }
    PixelRect at = m_face.placement.picture;
    // Only one change applies. A disabled picture goes light grey, a pressed one shifts one pixel
    // right and down and keeps its colours, and greyscale applies only to up pictures that are not
    // hovered.
    if (!m_face.enabled)
        image = greyed(image, true);
    else if (m_face.state == 2)
        at = at.moved(1, 1);
    else if (m_face.useGreyscale && !m_face.hovering)
        image = greyed(image, false);
    QPainter painter(&m_canvas.surface());
    painter.drawImage(at.left, at.top, image);
}
