#pragma once

#include "ButtonCanvas.h"
#include "ButtonColors.h"
#include "ButtonLayout.h"

#include <QFont>
#include <QImage>
#include <QString>

// Everything one drawing of the push button depends on.
struct ButtonFace {
    int look = 2;
    int w = 0, h = 0;
    int state = 0; // 0 up, 2 down
    bool enabled = true;
    bool hovering = false;
    bool focused = false;
    bool shownAsDefault = false;
    bool showFocusRect = true;
    bool softBevel = false;
    int specialEffect = 0;
    chameleon::ColorSet colors;
    QString caption;
    QFont font;
    chameleon::PixelRect captionArea;
    chameleon::CaptionPlacement placement;
    // Pictures: none when null.
    QImage pictureNormal, pictureOver;
    bool useMaskColor = true;
    bool useGreyscale = false;
    // Look 11: the parent's pixels under the button.
    QImage background;
};

// The caption's size when word-wrapped to at most maxWidth pixels.
QSize measureCaption(const QFont &font, const QString &caption, int maxWidth);

// Draws one state of a look on a surface of the button's size: the face colour first, then
// the look, then the pictures.
class ButtonPainter {
public:
    ButtonPainter(QImage &surface, const ButtonFace &face);

    void paint();

    // The caption in one of the modes 0 to 7.
    void DrawCaption(int mode);

private:
    using OleColor = chameleon::OleColor;

    // Shifts the way the platform's classic looks do, and with the xp rule for look 3.
    OleColor shift(OleColor color, int amount) const;
    OleColor xpShift(OleColor color, int amount) const;

    void frame(OleColor c1, OleColor c2, OleColor c3, OleColor c4, int offset, bool flat);
    void focusRectangle();
    chameleon::PixelRect client() const { return {0, 0, m_face.w, m_face.h}; }
    void captionIn(const chameleon::PixelRect &rect, OleColor color);
    void specialEffectCopy(const chameleon::PixelRect &rect);

    void look1();
    void look2();
    void look3();
    void look3Up();
    void look3Down();
    void look3Frame();
    void look3InnerFrame(OleColor outer, OleColor bottom, OleColor top, OleColor second,
                         OleColor sides);
    void look3Disabled();
    // Looks 4 to 14 keep the outline of their summary and choose their own details.
    void lookOther();
    void look4();
    void look5();
    void look6();
    void lookFlat(); // 7, 8, 12
    void look9();
    void look11();
    void look13();
    void look14();
    void pictures();

    ButtonCanvas m_canvas;
    const ButtonFace &m_face;
    const chameleon::ColorSet &m_c;
};
