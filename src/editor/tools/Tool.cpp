/*
 * Builds the editor's drawing tools over a QImage picture: the description table, the makeTool
 * factory and the tool classes. Without smoothing, each tool hands the drag to the exact-pixel
 * shapes core through a Surface view of the picture's bits. With smoothing, it paints with a
 * QPainter scaled to picture pixels. Two-point tools draw the whole shape from `from` to `to` on
 * every call and return the changed area clipped to the picture. The highlighter keeps one
 * HighlightStroke across the calls of a drag and drops it in start() and committed(). The marker
 * and text functions use Qt's text drawing in both modes.
 */
#include "Tool.h"

#include "Shapes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tools {

// The entries are in Kind's declaration order because describe() indexes this table by the enum's
// value, so a new Kind needs its entry at the same position.
const std::vector<Description> &descriptions() {
    static const std::vector<Description> all{
        {Kind::Line, QStringLiteral("Linie"), QStringLiteral(":/tools/line.svg"), Qt::Key_L},
        {Kind::Arrow, QStringLiteral("Pfeil"), QStringLiteral(":/tools/arrow.svg"), Qt::Key_A},
        {Kind::Rectangle, QStringLiteral("Rechteck"), QStringLiteral(":/tools/rectangle.svg"),
         Qt::Key_R},
        {Kind::Ellipse, QStringLiteral("Ellipse"), QStringLiteral(":/tools/ellipse.svg"),
         Qt::Key_E},
        {Kind::Highlighter, QStringLiteral("Textmarker"), QStringLiteral(":/tools/highlighter.svg"),
         Qt::Key_M},
        {Kind::Marker, QStringLiteral("Nummer"), QStringLiteral(":/tools/marker.svg"), Qt::Key_N},
        {Kind::Pixelate, QStringLiteral("Verpixeln"), QStringLiteral(":/tools/pixelate.svg"),
         Qt::Key_P},
        {Kind::Crop, QStringLiteral("Zuschneiden"), QStringLiteral(":/tools/crop.svg"), Qt::Key_X},
        {Kind::Text, QStringLiteral("Text"), QStringLiteral(":/tools/text.svg"), Qt::Key_T},
    };
    return all;
}

const Description &describe(Kind kind) {
    // at() throws std::out_of_range for a value past the table instead of reading beyond it.
    return descriptions().at(std::size_t(kind));
}

QRect spanned(QPoint from, QPoint to) {
    // A QRect built from a lower-right point to an upper-left one has a negative size, and
    // normalized() swaps the edges. For example, (5,5) to (2,3) gives left 2, top 3, width 4,
    // height 3, with both points inside.
    return QRect(from, to).normalized();
}

modDraw::Surface surfaceOf(QImage &picture) {
    // The view writes straight into the image, so the picture must hold 32-bit pixels. The row
    // pitch is bytesPerLine counted in 32-bit words, because rows may be padded. The non-const
    // bits() detaches a shared image first.
    return {reinterpret_cast<std::uint32_t *>(picture.bits()), picture.width(), picture.height(),
            std::ptrdiff_t(picture.bytesPerLine() / 4)};
}

namespace {

modDraw::PixelRect clipped(const QImage &picture, const QRect &r) {
    // Cuts the rectangle to the picture and turns Qt's inclusive right and bottom into exclusive
    // ones (+1). A rectangle wholly outside the picture gives an empty PixelRect.
    const QRect in = r.intersected(QRect(QPoint(0, 0), picture.size()));
    if (in.isEmpty())
        return {};
    return {in.left(), in.top(), in.right() + 1, in.bottom() + 1};
}

// Painting in picture pixels, whatever the picture's device pixel ratio; a pixel's centre
// at +0.5 so that aliased shapes fall on the pixels the user pointed at.
class PixelPainter : public QPainter {
public:
    PixelPainter(QImage &picture, const Style &style) : QPainter(&picture) {
        // QPainter applies the image's device pixel ratio, so with ratio 2 every coordinate would
        // double. Scaling by 1/2 puts one painter unit on one picture pixel.
        resetTransform();
        scale(1 / picture.devicePixelRatio(), 1 / picture.devicePixelRatio());
        setRenderHint(QPainter::Antialiasing, style.antialiased);
        setRenderHint(QPainter::TextAntialiasing, style.antialiased);
        QPen pen(style.colour, style.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        setPen(pen);
    }
};

QPointF centre(QPoint p) {
    return QPointF(p) + QPointF(0.5, 0.5);
}

std::uint32_t word(const Style &style) {
    // QColor::rgb() drops the colour's own alpha, so exact-pixel shapes are always written opaque
    // as 0xFFRRGGBB.
    return 0xFF000000u | style.colour.rgb();
}

// A shape from two opposite corners: the core's exact pixels, or Qt's antialiased painting.
class TwoPointTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        if (!style.antialiased)
            return drawPixels(surfaceOf(picture), from, to, style);
        PixelPainter p(picture, style);
        paintSmooth(p, from, to, style);
        // QPainter reports no changed area, so the box spanned by the two points is widened by
        // margin() on every side. For example, width 3 gives a margin of 4 pixels.
        const int m = margin(style);
        return clipped(picture, spanned(from, to).adjusted(-m, -m, m, m));
    }

protected:
    virtual modDraw::PixelRect drawPixels(const modDraw::Surface &s, QPoint from, QPoint to,
                                          const Style &style) = 0;
    virtual void paintSmooth(QPainter &p, QPoint from, QPoint to, const Style &style) = 0;
    // The default covers half the pen and the antialiased fringe on each side; tools that paint
    // further out override it.
    virtual int margin(const Style &style) const { return style.width + 1; }
};

class LineTool : public TwoPointTool {
    modDraw::PixelRect drawPixels(const modDraw::Surface &s, QPoint from, QPoint to,
                                  const Style &style) override {
        return shapes::drawLine(s, from.x(), from.y(), to.x(), to.y(), style.width, word(style));
    }
    void paintSmooth(QPainter &p, QPoint from, QPoint to, const Style &) override {
        // Joining pixel centres makes a drag from one pixel to another run through their middles.
        p.drawLine(centre(from), centre(to));
    }
};

class ArrowTool : public TwoPointTool {
    // The same length as the exact path's head: width 1 gives 6, width 2 gives 9.
    static qreal head(const Style &style) { return std::max(6, 3 * style.width + 3); }
    modDraw::PixelRect drawPixels(const modDraw::Surface &s, QPoint from, QPoint to,
                                  const Style &style) override {
        return shapes::drawArrow(s, from.x(), from.y(), to.x(), to.y(), style.width, word(style));
    }
    void paintSmooth(QPainter &p, QPoint from, QPoint to, const Style &style) override {
        const QPointF a = centre(from), b = centre(to), d = b - a;
        const qreal length = std::hypot(d.x(), d.y());
        // Two distinct pixel centres are at least 1 apart, so this branch is taken only when from
        // equals to, and it draws the round pen dot alone.
        if (length < 1)
            return p.drawPoint(b);
        const QPointF unit = d / length, normal(-unit.y(), unit.x());
        const qreal h = head(style);
        // The tip sits half a pen width past the centre, at the edge of the pen dot, and the base
        // lies h back along the line. For example, width 2 to the right ending at centre (10.5,
        // 4.5) gives the tip (11.5, 4.5) and the base at x 2.5.
        const QPointF tip = b + unit * style.width / 2, base = tip - unit * h;
        // The shaft ends half a pixel inside the head, so the triangle covers the join and its
        // round cap.
        p.drawLine(a, base + unit * 0.5);
        // The shaft is drawn before the pen is dropped; the head is then filled with no outline,
        // so it stays exactly its triangle.
        p.setBrush(style.colour);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{tip, base + normal * h / 2, base - normal * h / 2});
    }
    // The tip reaches width / 2 past the end point and the base corners reach h / 2 to the side,
    // which the default margin would not cover.
    int margin(const Style &style) const override { return int(head(style)) + style.width; }
};

class RectangleTool : public TwoPointTool {
    modDraw::PixelRect drawPixels(const modDraw::Surface &s, QPoint from, QPoint to,
                                  const Style &style) override {
        return shapes::drawRectangle(s, from.x(), from.y(), to.x(), to.y(), style.width,
                                     word(style), style.filled);
    }
    void paintSmooth(QPainter &p, QPoint from, QPoint to, const Style &style) override {
        // Adding 1 to the right and bottom makes the float box cover both corner pixels whole, as
        // the exact path includes them.
        const QRectF r = QRectF(spanned(from, to)).adjusted(0, 0, 1, 1);
        if (style.filled)
            return p.fillRect(r, style.colour);
        // The outline inside the box, as without smoothing.
        const qreal half = style.width / 2.0;
        // The stroke straddles its path, so the path is inset by half a width to keep the outline
        // inside the box. For example, width 4 on pixels 0..9 gives a path from 2 to 8 and a
        // stroke from 0 to 10.
        p.setPen(QPen(style.colour, style.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(r.adjusted(half, half, -half, -half));
    }
};

class EllipseTool : public TwoPointTool {
    modDraw::PixelRect drawPixels(const modDraw::Surface &s, QPoint from, QPoint to,
                                  const Style &style) override {
        return shapes::drawEllipse(s, from.x(), from.y(), to.x(), to.y(), style.width, word(style),
                                   style.filled);
    }
    void paintSmooth(QPainter &p, QPoint from, QPoint to, const Style &style) override {
        const QRectF r = QRectF(spanned(from, to)).adjusted(0, 0, 1, 1);
        if (style.filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(style.colour);
            return p.drawEllipse(r);
        }
        const qreal half = style.width / 2.0;
        // The same inset as the rectangle, so the outline grows inward; the round pen set by
        // PixelPainter is used.
        p.drawEllipse(r.adjusted(half, half, -half, -half));
    }
};

// A marker pen: where one stroke crosses itself its tone stays even; a second stroke over it
// darkens it, as on paper. Smoothing leaves its pixels as they are: a translucent stroke has
// no hard edge to soften.
class HighlighterTool : public Tool {
public:
    // The editor does not restore the picture between draws, so each call adds only the newest
    // segment.
    bool freehand() const override { return true; }
    // Resetting at the press and at the commit gives each drag a new stroke with an empty coverage
    // mask, so a second stroke blends over the first.
    void start() override { m_stroke.reset(); }
    void committed() override { m_stroke.reset(); }
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        // The stroke is built on the first segment, when the style is first known. A style change
        // later in the same drag is not picked up.
        if (!m_stroke)
            m_stroke.emplace(highlighterWidth(style.width), word(style), HighlighterAlpha);
        return m_stroke->add(surfaceOf(picture), from.x(), from.y(), to.x(), to.y());
    }

private:
    std::optional<shapes::HighlightStroke> m_stroke;
};

// Blocks that grow with the pen size.
class PixelateTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        // Block size 6 + 2 × width: width 1 gives 8-pixel blocks, width 5 gives 16. Smoothing is
        // not consulted.
        return shapes::pixelate(surfaceOf(picture), from.x(), from.y(), to.x(), to.y(),
                                6 + 2 * style.width);
    }
};

} // namespace

// Pens up to width 4 give 16; width 5 gives 20.
int highlighterWidth(int penWidth) {
    // A line of ordinary screen text is about 16 pixels high, so even the thinnest pen marks
    // one whole; wider pens grow it in steps of 4 for headings.
    return std::max(16, 4 * penWidth);
}

modDraw::PixelRect MarkerTool::draw(QImage &picture, QPoint, QPoint to, const Style &style) {
    // Only `to` places the marker. Width 1 gives a diameter of 20 and a box from to.x - 10 to to.x
    // + 9.
    const int diameter = 18 + 2 * style.width;
    const QRect box(to.x() - diameter / 2, to.y() - diameter / 2, diameter, diameter);
    if (!style.antialiased)
        shapes::drawEllipse(surfaceOf(picture), box.left(), box.top(), box.right(), box.bottom(), 1,
                            word(style), true);
    // Without smoothing, the disc is written through the raw bits before the painter is opened; in
    // both modes the number is then painted over it.
    PixelPainter p(picture, style);
    if (style.antialiased) {
        p.setPen(Qt::NoPen);
        p.setBrush(style.colour);
        p.drawEllipse(box);
    }
    // The number in white, or in black on a light colour.
    p.setPen(style.colour.lightness() > 160 ? Qt::black : Qt::white);
    QFont font = style.font;
    font.setBold(true);
    // The digits are 11/20 of the diameter with integer division: 20 gives 11 pixels, 22 gives 12.
    font.setPixelSize(diameter * 11 / 20);
    font.setStyleStrategy(style.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    p.setFont(font);
    // The number is not advanced here. committed() advances it only for a kept marker, so every
    // preview during a drag shows the same number.
    p.drawText(box, Qt::AlignCenter, QString::number(m_next));
    // One pixel of slack on each side for the antialiased edge.
    return clipped(picture, box.adjusted(-1, -1, 1, 1));
}

modDraw::PixelRect drawText(QImage &picture, QPoint at, const QString &text, const Style &style,
                            QRect *box) {
    QFont font = style.font;
    font.setStyleStrategy(style.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    PixelPainter p(picture, style);
    p.setFont(font);
    // Metrics are taken against the picture, so they match what the painter draws on it.
    const QFontMetrics metrics(font, &picture);
    // The width is at least 1, so an empty text still gives a valid box for the caret.
    const QRect area(at, QSize(std::max(metrics.horizontalAdvance(text), 1), metrics.height()));
    if (box)
        *box = area;
    if (text.isEmpty())
        return {};
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // Glyphs may reach a little beyond their advance.
    return clipped(picture, area.adjusted(-2, 0, metrics.maxWidth(), 0));
}

QRect textCaret(const QImage &picture, QPoint at, const QString &text, int position,
                const Style &style) {
    const QFontMetrics metrics(style.font, &picture);
    // text.left(position) is the whole text when position is negative or past the end, so the
    // caret then stands after the last character.
    return QRect(at.x() + metrics.horizontalAdvance(text.left(position)), at.y(), 1,
                 metrics.height());
}

std::unique_ptr<Tool> makeTool(Kind kind) {
    // Crop and Text fall through to nullptr. Listing every Kind lets compilers warn when a new one
    // is not handled.
    switch (kind) {
    case Kind::Line:
        return std::make_unique<LineTool>();
    case Kind::Arrow:
        return std::make_unique<ArrowTool>();
    case Kind::Rectangle:
        return std::make_unique<RectangleTool>();
    case Kind::Ellipse:
        return std::make_unique<EllipseTool>();
    case Kind::Highlighter:
        return std::make_unique<HighlighterTool>();
    case Kind::Marker:
        return std::make_unique<MarkerTool>();
    case Kind::Pixelate:
        return std::make_unique<PixelateTool>();
    case Kind::Crop:
    case Kind::Text:
        break;
    }
    return nullptr;
}

} // namespace tools
