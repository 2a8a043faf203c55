// The look-3 button drawn pixel by pixel: every expected line and colour is worked out here
// from the drawing rules of the look, independently of the button's own code.
#include "ButtonHost.h"

#include <QBitmap>

#include <cmath>
#include <cstdint>

namespace {

using Colour = std::uint32_t; // 0x00BBGGRR

// Converts a 0x00BBGGRR value to Qt's QRgb, taking red from the low byte.
QRgb rgb(Colour c) {
    return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// Shifts red and green by the amount, blue in proportion to itself (amount / 192), clamped
// on the side the amount moves to.
Colour xpShift(Colour c, int amount) {
    // Clamps only on the side the shift moves towards: a positive amount caps at 255, a negative
    // one floors at 0.
    const auto clamp = [amount](int v) { return amount > 0 ? std::min(v, 255) : std::max(v, 0); };
    const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
    // Blue's change is truncated towards zero: for 240 shifted by -5 it is 240 * -5 / 192 = -6,
    // giving 234.
    return Colour(clamp(r + amount)) | Colour(clamp(g + amount)) << 8 |
           Colour(clamp(b + b * amount / 192)) << 16;
}

// The picture a look-3 button should show, built with the platform's drawing rules: lines
// without their end point, rectangles without their right column and bottom row.
struct Expected {
    Expected(int w, int h) : w(w), h(h), image(w, h, QImage::Format_RGB32) {}
    void pixel(int x, int y, Colour c) { image.setPixel(x, y, rgb(c)); }
    // Only horizontal or vertical lines, with the end coordinate excluded; an end not past the
    // start draws nothing.
    void line(int x0, int y0, int x1, int y1, Colour c) {
        if (y0 == y1)
            for (int x = x0; x < x1; ++x)
                pixel(x, y0, c);
        else
            for (int y = y0; y < y1; ++y)
                pixel(x0, y, c);
    }
    // Frames the pixels l to r - 1 and t to b - 1, so the right and bottom edges land on r - 1 and
    // b - 1.
    void outline(int l, int t, int r, int b, Colour c) {
        line(l, t, r, t, c);
        line(l, b - 1, r, b - 1, c);
        line(l, t, l, b, c);
        line(r - 1, t, r - 1, b, c);
    }
    void corners(Colour c) {
        // One pixel a step in from each corner, just inside the three pixels the window shape cuts
        // away there.
        pixel(1, 1, c), pixel(1, h - 2, c), pixel(w - 2, 1, c), pixel(w - 2, h - 2, c);
    }
    // Frame for the focus and hover states: an outer ring from (1, 2) to (w - 2, h - 3), then the
    // bottom row, the top row, the second row and both side columns, each drawn over what came
    // before.
    void innerFrame(Colour outer, Colour bottom, Colour top, Colour second, Colour sides) {
        outline(1, 2, w - 1, h - 2, outer);
        line(2, h - 2, w - 2, h - 2, bottom);
        line(2, 1, w - 2, 1, top);
        line(1, 2, w - 1, 2, second);
        line(2, 3, 2, h - 3, sides);
        line(w - 3, 3, w - 3, h - 3, sides);
    }
    int w, h;
    QImage image;
};

// Scheme 3: face 0xC0C0C0, text black; the xp face is the face shifted by 48.
constexpr Colour Face = 0xC0C0C0;
// Red and green become 192 + 48 = 240 and blue 192 + 192 * 48 / 192 = 240, so XpFace is 0xF0F0F0.
const Colour XpFace = xpShift(Face, 48);

int gradient(int i, int h) {
    // Rounded to nearest: with h = 23, row 12 gives lrint(25 / 23 * 12) = lrint(13.04) = 13.
    return int(std::lrint(25.0 / h * i));
}

QImage upLook(int w, int h, int innerEdges) {
    Expected e(w, h);
    e.image.fill(rgb(Face));
    // Row 0 keeps the fill and is covered by the outline; each later row is darker by gradient(i,
    // h), so the face darkens downwards.
    for (int i = 1; i < h; ++i)
        e.line(0, i, w, i, xpShift(XpFace, -gradient(i, h)));
    e.outline(0, 0, w, h, 0x733C00);
    e.corners(0x7B4D10);
    // Plain inner edges brighten the lines near the top and left and darken those near the bottom
    // and right, later lines overwriting where they overlap.
    if (innerEdges == 0) {
        e.line(2, h - 2, w - 2, h - 2, xpShift(XpFace, -48));
        e.line(1, h - 3, w - 2, h - 3, xpShift(XpFace, -32));
        e.line(w - 2, 2, w - 2, h - 2, xpShift(XpFace, -36));
        e.line(w - 3, 3, w - 3, h - 3, xpShift(XpFace, -24));
        e.line(2, 1, w - 2, 1, xpShift(XpFace, 16));
        e.line(1, 2, w - 2, 2, xpShift(XpFace, 10));
        e.line(1, 2, 1, h - 2, xpShift(XpFace, -5));
        e.line(2, 3, 2, h - 3, xpShift(XpFace, -10));
    } else if (innerEdges == 1) {
        e.innerFrame(0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5);
    } else {
        e.innerFrame(0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF);
    }
    return e.image;
}
// Values match upLook's innerEdges argument: 0 plain, 1 the blue frame, anything else the orange
// one.
enum { Plain, BlueFocus, OrangeHover };

QImage downLook(int w, int h) {
    Expected e(w, h);
    const Colour base = xpShift(XpFace, -32);
    // Row h - i gets the shift for i, so i = h puts the darkest shift on row 0 and the pressed
    // face darkens towards the top.
    for (int i = 1; i <= h; ++i)
        e.line(0, h - i, w, h - i, xpShift(base, -gradient(i, h)));
    e.outline(0, 0, w, h, 0x733C00);
    e.corners(0x7B4D10);
    // The pressed edges are the up look's turned round: bottom and right lines brighten, top and
    // left ones darken.
    e.line(2, h - 2, w - 2, h - 2, xpShift(base, 16));
    e.line(1, h - 3, w - 2, h - 3, xpShift(base, 10));
    e.line(w - 2, 2, w - 2, h - 2, xpShift(base, 5));
    e.line(w - 3, 3, w - 3, h - 3, XpFace);
    e.line(2, 1, w - 2, 1, xpShift(base, -32));
    e.line(1, 2, w - 2, 2, xpShift(base, -24));
    e.line(1, 2, 1, h - 2, xpShift(base, -32));
    e.line(2, 2, 2, h - 2, xpShift(base, -22));
    return e.image;
}

QImage disabledLook(int w, int h) {
    Expected e(w, h);
    // A flat fill with no gradient or inner edges, only an outline and corner pixels in darker
    // shifts of XpFace.
    e.image.fill(rgb(xpShift(XpFace, -24)));
    e.outline(0, 0, w, h, xpShift(XpFace, -84));
    e.corners(xpShift(XpFace, -72));
    return e.image;
}

// The button's pixels inside its shape equal the expected ones; inside the caption area
// (inset by 4) a pixel may instead be the caption's colour, and some are.
::testing::AssertionResult looksLike(const QImage &actual, const QImage &expected,
                                     const QRegion &shape, Colour captionColour) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height();
    // The caption may appear only at least 4 pixels from every edge.
    const QRect captionArea = actual.rect().adjusted(4, 4, -4, -4);
    int captionPixels = 0, wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            // Pixels outside the mask are not shown and are skipped.
            if (!shape.contains(QPoint(x, y)))
                continue;
            // Alpha is masked off so that only the colour is compared.
            const QRgb got = actual.pixel(x, y) & 0xFFFFFF, want = expected.pixel(x, y) & 0xFFFFFF;
            if (got == want)
                continue;
            if (captionArea.contains(x, y) && got == (rgb(captionColour) & 0xFFFFFF)) {
                ++captionPixels;
                continue;
            }
            // All mismatches are counted, but only the first five are described.
            if (wrong++ < 5)
                result << "(" << x << "," << y << ") is " << qPrintable(QString::number(got, 16))
                       << " not " << qPrintable(QString::number(want, 16)) << "; ";
        }
    if (wrong > 0)
        return result << wrong << " pixels differ";
    // Requiring caption pixels makes a button drawn without its caption fail even when its frame
    // matches.
    if (captionPixels == 0)
        return ::testing::AssertionFailure() << "no caption drawn";
    return ::testing::AssertionSuccess();
}

} // namespace

class Look3 : public ButtonHost {
protected:
    // The button's window mask, which limits the pixel comparisons to what is shown.
    QRegion shape() const { return button->mask(); }
};

TEST_F(Look3, WindowShapeLosesThreePixelsAtEachCorner) {
    const QRegion region = button->mask();
    int inside = 0;
    for (const QRect &r : region)
        inside += r.width() * r.height();
    // 12 pixels cut in all, three per corner, such as (0, 0), (1, 0) and (0, 1) at the top left.
    EXPECT_EQ(inside, W * H - 12);
    for (QPoint corner :
         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(W - 1, H - 1), QPoint(W - 2, H - 1),
          QPoint(W - 1, H - 2), QPoint(W - 1, 0), QPoint(0, H - 1)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();
    // The cut stops there: the pixel two along the edge and the diagonal one a step in are kept.
    EXPECT_TRUE(region.contains(QPoint(2, 0)));
    EXPECT_TRUE(region.contains(QPoint(1, 1)));
}

TEST_F(Look3, UpHasTheGradientFrameAndPlainInnerEdges) {
    // Caption colour 0, the black text of the scheme named above Face.
    EXPECT_TRUE(looksLike(picture(), upLook(W, H, Plain), shape(), 0));
}

TEST_F(Look3, FocusedShowsTheBlueInnerFrame) {
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(looksLike(picture(), upLook(W, H, BlueFocus), shape(), 0));
    // Without ShowFocusRect the focus does not show.
    button->setShowFocusRect(false);
    EXPECT_TRUE(looksLike(picture(), upLook(W, H, Plain), shape(), 0));
}

TEST_F(Look3, HoveredShowsTheOrangeInnerFrameEvenWhenFocused) {
    button->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(button, centre());
    // Hover wins over focus: the orange frame shows although the button also has focus.
    EXPECT_TRUE(looksLike(picture(), upLook(W, H, OrangeHover), shape(), 0));
}

TEST_F(Look3, PressedDarkensTowardsTheTop) {
    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    EXPECT_TRUE(looksLike(picture(), downLook(W, H), shape(), 0));
    // Released again so the press does not outlast the test.
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre());
}

TEST_F(Look3, DisabledIsFlatWithoutGradientOrInnerEdges) {
    button->setEnabled(false);
    // The disabled caption is XpFace shifted by -104.
    EXPECT_TRUE(looksLike(picture(), disabledLook(W, H), shape(), xpShift(XpFace, -104)));
}

TEST_F(Look3, AtScaleFactorTwoEveryPixelBecomesABlockOfFour) {
    const QImage single = picture();
    QImage doubled(2 * W, 2 * H, QImage::Format_RGB32);
    // A device pixel ratio of 2 makes render draw the W by H button at double resolution.
    doubled.setDevicePixelRatio(2);
    // Magenta shows up as a difference wherever render leaves a pixel inside the shape undrawn.
    doubled.fill(Qt::magenta);
    button->render(&doubled);
    int differing = 0;
    for (int y = 0; y < 2 * H; ++y)
        for (int x = 0; x < 2 * W; ++x)
            if (shape().contains(QPoint(x / 2, y / 2)) &&
                doubled.pixel(x, y) != single.pixel(x / 2, y / 2))
                ++differing;
    EXPECT_EQ(differing, 0);
}
