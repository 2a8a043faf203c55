#pragma once

// The rotating advertisement at the foot of the editor.

#include <QColor>
#include <QString>

#include <array>

class QImage;

// The 16 colours of the old palette by number (0 black ... 15 white).
QColor QBColor(int number);

struct AdStyle {
    int currentX; // twips
    int currentY; // twips
    int size;     // points
    bool italic;
    int textColour; // QBColor numbers
    int backColour;
};

inline constexpr std::array<AdStyle, 6> AdStyles{{
    {400, 100, 8, false, 0, 14},
    {600, 100, 8, false, 15, 8},
    {75, 100, 8, false, 0, 11},
    {250, 65, 14, false, 13, 15},
    {100, 100, 8, true, 9, 15},
    {150, 100, 12, false, 13, 15},
}};

// The six texts, with the shop's name and web address.
std::array<QString, 6> adTexts(const QString &shopName, const QString &shopAddress);

// Paints the box in the style's background and prints the text bold at the style's place.
void drawAd(QImage &box, const QString &text, const AdStyle &style);

// The address as the browser gets it: a bare host ("www.shop.de/seite") is taken as http.
QString webPageAddress(const QString &page);

// Only web pages are opened from the banner.
bool isWebAddress(const QString &page);
