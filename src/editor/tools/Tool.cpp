#include "Tool.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tools {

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
    return descriptions().at(std::size_t(kind));
}

QRect spanned(QPoint from, QPoint to) {
    return QRect(from, to).normalized();
}

modDraw::Surface surfaceOf(QImage &picture) {
    return {reinterpret_cast<std::uint32_t *>(picture.bits()), picture.width(), picture.height(),
            std::ptrdiff_t(picture.bytesPerLine() / 4)};
}

namespace {

modDraw::PixelRect clipped(const QImage &picture, const QRect &r) {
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

class LineTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        PixelPainter p(picture, style);
        p.drawLine(centre(from), centre(to));
        return clipped(picture, spanned(from, to).adjusted(-style.width, -style.width, style.width,
                                                           style.width));
    }
};

class ArrowTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        const QPointF a = centre(from), b = centre(to);
        const QPointF d = b - a;
        const qreal length = std::hypot(d.x(), d.y());
        const qreal head = 8 + 3 * style.width;
        PixelPainter p(picture, style);
        if (length < 1) {
            p.drawPoint(b);
        } else {
            const QPointF unit = d / length, normal(-unit.y(), unit.x());
            const QPointF base = b - unit * std::min(head, length);
            p.drawLine(a, base);
            p.setBrush(style.colour);
            p.setPen(QPen(style.colour, 1));
            p.drawPolygon(QPolygonF{b, base + normal * head / 2, base - normal * head / 2});
        }
        const int m = int(head) + style.width;
        return clipped(picture, spanned(from, to).adjusted(-m, -m, m, m));
    }
};

class RectangleTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        const QRect r = spanned(from, to);
        PixelPainter p(picture, style);
        if (style.filled) {
            p.fillRect(r, style.colour);
        } else {
            p.setPen(QPen(style.colour, style.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(QRectF(centre(r.topLeft()), centre(r.bottomRight())));
        }
        return clipped(picture, r.adjusted(-style.width, -style.width, style.width, style.width));
    }
};

class EllipseTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        const QRect r = spanned(from, to);
        PixelPainter p(picture, style);
        if (style.filled)
            p.setBrush(style.colour);
        p.drawEllipse(QRectF(centre(r.topLeft()), centre(r.bottomRight())));
        return clipped(picture, r.adjusted(-style.width, -style.width, style.width, style.width));
    }
};

class HighlighterTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        const QRect r = spanned(from, to);
        QColor translucent = style.colour;
        translucent.setAlpha(100);
        PixelPainter p(picture, style);
        p.fillRect(r, translucent);
        return clipped(picture, r);
    }
};

class PixelateTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override {
        const modDraw::PixelRect r = clipped(picture, spanned(from, to));
        const int block = 6 + 2 * style.width;
        const modDraw::Surface s = surfaceOf(picture);
        for (int top = r.top; top < r.bottom; top += block)
            for (int left = r.left; left < r.right; left += block) {
                const int right = std::min(left + block, r.right);
                const int bottom = std::min(top + block, r.bottom);
                std::uint64_t sum[3] = {};
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += s.line(y)[x] >> (8 * c) & 0xFF;
                const std::uint64_t n = std::uint64_t(right - left) * (bottom - top);
                const std::uint32_t average = 0xFF000000u | std::uint32_t(sum[2] / n) << 16 |
                                              std::uint32_t(sum[1] / n) << 8 |
                                              std::uint32_t(sum[0] / n);
                for (int y = top; y < bottom; ++y)
                    std::fill(s.line(y) + left, s.line(y) + right, average);
            }
        return r;
    }
};

} // namespace

modDraw::PixelRect MarkerTool::draw(QImage &picture, QPoint, QPoint to, const Style &style) {
    const int diameter = 18 + 2 * style.width;
    const QRect box(to.x() - diameter / 2, to.y() - diameter / 2, diameter, diameter);
    PixelPainter p(picture, style);
    p.setPen(Qt::NoPen);
    p.setBrush(style.colour);
    p.drawEllipse(box);
    // The number in white, or in black on a light colour.
    p.setPen(style.colour.lightness() > 160 ? Qt::black : Qt::white);
    QFont font = style.font;
    font.setBold(true);
    font.setPixelSize(diameter * 11 / 20);
    font.setStyleStrategy(style.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, QString::number(m_next));
    return clipped(picture, box.adjusted(-1, -1, 1, 1));
}

modDraw::PixelRect drawText(QImage &picture, QPoint at, const QString &text, const Style &style,
                            QRect *box) {
    QFont font = style.font;
    font.setStyleStrategy(style.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    PixelPainter p(picture, style);
    p.setFont(font);
    const QFontMetrics metrics(font, &picture);
    const QRect area(at, QSize(std::max(metrics.horizontalAdvance(text), 1), metrics.height()));
    if (box)
        *box = area;
    if (text.isEmpty())
        return {};
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // Glyphs may reach a little beyond their advance.
    return clipped(picture, area.adjusted(-2, 0, metrics.maxWidth(), 0));
}

std::unique_ptr<Tool> makeTool(Kind kind) {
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
