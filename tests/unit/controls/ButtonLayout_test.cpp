/*
 * Checks the geometry of the button controls. SetAccessKeys finds a caption's access key, and
 * MakeRegion describes each look's outline as one left/right span per row. captionArea insets the
 * drawing area by a look's margin, and placeCaption centres the text with an optional picture
 * beside it or above it.
 */
#include "ButtonLayout.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>

using namespace chameleon;

TEST(ButtonLayout, AccessKeyIsTheLetterAfterTheFirstSingleAmpersand) {
    // A doubled ampersand is a literal one and is skipped. The first single ampersand that is
    // followed by a character names the key, which comes back lowercased, Ä included. A trailing
    // ampersand, or only doubled ones, gives no key.
    const std::pair<const char *, char16_t> cases[] = {
        {"&OK", 'o'}, {"&Abbruch", 'a'}, {"&Stop/Foto", 's'}, {"Stop/&Foto", 'f'}, {"A&&B", 0},
        {"&", 0},     {"&&&X", 'x'},     {"AB&", 0},          {"&&", 0},           {"A&&&&B", 0},
        {"", 0},      {"OK", 0},         {"&&A&B", 'b'},      {"x&Ä", u'ä'},
    };
    for (auto [caption, key] : cases)
        EXPECT_EQ(SetAccessKeys(QString::fromUtf8(caption)), QChar(key)) << caption;
}

TEST(ButtonLayout, RegionsCutTheCornersOfTheirLook) {
    constexpr int w = 81, h = 25;
    // Pixels cut away from an 81 × 25 button for each look. Looks 0, 2 and 6 to 12 keep the full
    // rectangle.
    const std::pair<int, int> removed[] = {
        {1, 4}, {2, 0}, {3, 12}, {4, 12}, {5, 2},  {6, 0},  {7, 0},
        {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {14, 4}, {0, 0},
    };
    for (auto [look, pixels] : removed)
        EXPECT_EQ(pixelCount(MakeRegion(look, w, h)), w * h - pixels) << "look " << look;

    // Look 3: two pixels of the edge row and one of the next at each corner.
    const auto rows = MakeRegion(3, w, h);
    // Rows 0 and h - 1 lose 2 pixels at each end, and rows 1 and h - 2 lose 1. That makes 3 per
    // corner, or 12 in all, which matches the count above.
    const std::pair<int, int> inset[] = {{0, 2}, {1, 1}, {h - 2, 1}, {h - 1, 2}};
    for (auto [y, cut] : inset) {
        EXPECT_EQ(rows[size_t(y)].left, cut) << y;
        EXPECT_EQ(rows[size_t(y)].right, w - cut) << y;
    }
    EXPECT_EQ(rows[2].left, 0);
    EXPECT_EQ(rows[2].right, w);

    // Look 5 only the top-right and bottom-left corners.
    const auto five = MakeRegion(5, w, h);
    // Only the right end of the top row and the left end of the bottom row lose a pixel, which
    // gives the 2 pixels counted for look 5.
    EXPECT_EQ(five[0].left, 0);
    EXPECT_EQ(five[0].right, w - 1);
    EXPECT_EQ(five[h - 1].left, 1);
    EXPECT_EQ(five[h - 1].right, w);
}

TEST(ButtonLayout, LookThirteenIsAnEllipseFillingTheButton) {
    constexpr int w = 81, h = 25;
    const auto rows = MakeRegion(13, w, h);
    ASSERT_EQ(int(rows.size()), h);
    // The area is pi * 81 * 25 / 4, about 1590 pixels; the 2% tolerance allows about 32 pixels
    // either way.
    const double area = M_PI * w * h / 4;
    EXPECT_NEAR(pixelCount(rows), area, area * 0.02);
    EXPECT_EQ(rows[h / 2].left, 0);
    EXPECT_EQ(rows[h / 2].right, w);
    for (int y = 0; y < h; ++y) {
        // Symmetric left to right and top to bottom, widest in the middle.
        EXPECT_EQ(rows[size_t(y)].left, w - rows[size_t(y)].right) << y;
        EXPECT_EQ(rows[size_t(y)].left, rows[size_t(h - 1 - y)].left) << y;
        EXPECT_GE(rows[size_t(y)].left, rows[h / 2].left) << y;
    }
}

TEST(ButtonLayout, CaptionAreaIsInsetByTheLooksMargin) {
    // Look 3 insets 4 pixels on every side and look 7 insets 3. Look 14 insets 6 on the left and
    // top but only 4 on the right and bottom.
    EXPECT_EQ(captionArea(3, 81, 25), (PixelRect{4, 4, 77, 21}));
    EXPECT_EQ(captionArea(7, 81, 25), (PixelRect{3, 3, 78, 22}));
    EXPECT_EQ(captionArea(14, 81, 25), (PixelRect{6, 6, 77, 21}));
}

TEST(ButtonLayout, CaptionIsCentredAndThePictureSitsBesideIt) {
    const PixelRect area{4, 4, 104, 44};
    // The area is 100 × 40 at (4, 4). A 40 × 10 caption starts at 4 + (100 - 40) / 2 = 34 and 4 +
    // (40 - 10) / 2 = 19, and the pressed caption moves one pixel right and down.
    CaptionPlacement alone = placeCaption(area, 40, 10, 0, 0, 0);
    EXPECT_EQ(alone.text, (PixelRect{34, 19, 74, 29}));
    EXPECT_EQ(alone.pressedText, (PixelRect{35, 20, 75, 30}));

    // 16 + 4 + 40 = 60 wide, centred: picture from 24, text from 44.
    CaptionPlacement left = placeCaption(area, 40, 10, 16, 16, 0);
    EXPECT_EQ(left.picture, (PixelRect{24, 16, 40, 32}));
    EXPECT_EQ(left.text.left, 44);
    // With mode 2 the block is 16 + 4 + 10 = 30 high, so the picture starts at 4 + (40 - 30) / 2 =
    // 9 and the text 20 below it.
    CaptionPlacement above = placeCaption(area, 40, 10, 16, 16, 2);
    EXPECT_EQ(above.picture.top, 9);
    EXPECT_EQ(above.text.top, 29);
}
