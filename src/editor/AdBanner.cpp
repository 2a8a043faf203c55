#include "AdBanner.h"

#include "Screen.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

QColor QBColor(int number) {
    static constexpr QRgb palette[16] = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    return QColor(palette[number & 15]);
}

std::array<QString, 6> adTexts(const QString &shopName, const QString &shopAddress) {
    return {QStringLiteral("Immer noch kein Multimediahandy?"),
            QStringLiteral("Immer noch graue Bilder?"),
            QStringLiteral("Immer noch Piepstöne aus deinem Handy?"),
            QStringLiteral("--- %1 ---").arg(shopName),
            QStringLiteral("Die neusten Handy's, günstige Verträge"),
            shopAddress};
}

void drawAd(QImage &box, const QString &text, const AdStyle &style) {
    box.fill(QBColor(style.backColour));
    QPainter p(&box);
    QFont font = p.font();
    font.setPointSize(style.size);
    font.setItalic(style.italic);
    font.setBold(true);
    p.setPen(QBColor(style.textColour));
    // Text is printed with the top of its line at the current position.
    const int x = platform::twipsToPixelsX(style.currentX);
    const int y = platform::twipsToPixelsY(style.currentY);
    // Today's fonts run wider than the old ones the places were chosen for: a text that would
    // pass the right edge (ink or advance, a column kept clear) is set smaller until it fits.
    const qreal room = box.deviceIndependentSize().width() - x - 3;
    for (int attempt = 0; attempt < 8 && room > 0; ++attempt) {
        const QFontMetricsF metrics(font, &box);
        const qreal width =
            std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
        if (width <= room)
            break;
        font.setPointSizeF(font.pointSizeF() * room / width * 0.98);
    }
    p.setFont(font);
    p.drawText(QPoint(x, y + QFontMetrics(font, &box).ascent()), text);
}

QString webPageAddress(const QString &page) {
    const QString text = page.trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("://")))
        return text;
    // "javascript:x" names a scheme and stays refused; "www.shop.de:8080" only looks like one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]*:"));
    if (scheme.match(text).hasMatch())
        return text;
    return QStringLiteral("http://") + text;
}

bool isWebAddress(const QString &page) {
    const QUrl url(page, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
