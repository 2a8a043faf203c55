/*
 * Supplies the toolbar extension icons as chevrons drawn through a custom QIconEngine, and passes
 * every other standard icon to the underlying style.
 */
#include "ProgramStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// "»", pointing right or down, in the text colour of the icon's mode.
class ChevronEngine final : public QIconEngine {
public:
    explicit ChevronEngine(Qt::Orientation orientation) : m_orientation(orientation) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        // The path is in units of the smaller side, centred on the origin, so the icon stays
        // square and centred in any rectangle.
        const qreal side = std::min(rect.width(), rect.height());
        const QPointF centre = QRectF(rect).center();
        QPainterPath path;
        // Two open arrowheads, each 0.2 wide and 0.5 high, spanning x -0.2 to 0 and 0.1 to 0.3.
        for (const qreal offset : {-0.2, 0.1}) {
            path.moveTo(offset, -0.25);
            path.lineTo(offset + 0.2, 0);
            path.lineTo(offset, 0.25);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(centre);
        painter->scale(side, side);
        if (m_orientation == Qt::Vertical)
            painter->rotate(90);
        // The width is divided by the scale, so the stroke stays 1.5 device units thick.
        painter->setPen(QPen(colour, 1.5 / side, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // Outside the strokes the pixmap stays see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        return pixmap;
    }

    // QIcon calls clone when a copy of an icon is detached.
    QIconEngine *clone() const override { return new ChevronEngine(m_orientation); }

private:
    Qt::Orientation m_orientation;
};

} // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                 const QWidget *widget) const {
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new ChevronEngine(Qt::Horizontal));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new ChevronEngine(Qt::Vertical));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}
