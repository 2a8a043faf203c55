/*
 * Checks the zoom helpers' arithmetic: zoomed sides, the scroll maximum, the grab offset, the
 * dragged frame and the label text, with every rounding taken half to even.
 */
#include "ZoomView.h"

#include <gtest/gtest.h>

TEST(ZoomView, ZoomedSidesRoundHalvesToEven) {
    struct Case {
        int percent, base, expected;
    } cases[] = {
        {150, 640, 960},   {150, 480, 720}, {50, 3840, 1920},
        {200, 2160, 4320}, {150, 5, 8}, // 7.5 -> 8
        {150, 7, 10},                   // 10.5 -> 10
        {1, 49, 0},                     // 0.49 -> 0: an empty picture
        {1, 50, 0},                     // 0.5 -> 0
        {1, 150, 2},                    // 1.5 -> 2
    };
    for (const Case &c : cases)
        EXPECT_EQ(zoom::scaledSize(c.percent, c.base), c.expected)
            << c.percent << " % of " << c.base;
}

// The expected values equal the pixels less 7500 twips turned into pixels, rounded half to even
// and kept to 16 bits. At 15 twips a pixel, 320 - 500 gives -180; at 8, 1000 - 937.5 gives 62; and
// 40000 - 500 is held at 32767.
TEST(ZoomView, ScrollMaximumIsThePictureLessTheViewportAs16Bits) {
    struct Case {
        int pixels, twipsPerPixel, expected;
    } cases[] = {
        {320, 15, -180},  {240, 15, -260},    {500, 15, 0},
        {1920, 15, 1420}, {1000, 8, 62}, // 1000 - 937.5 -> 62
        {1001, 8, 64},                   // 63.5 -> 64
        {0, 15, -500},    {40000, 15, 32767}, {-40000, 15, -32768},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zoom::scrollMaximum(c.pixels, c.twipsPerPixel), c.expected)
            << c.pixels << " px at " << c.twipsPerPixel << " twips a pixel";
}

TEST(ZoomView, GrabPointAndDraggedFrameRoundHalvesToEven) {
    EXPECT_EQ(zoom::grabOffset(12.0), 12);
    EXPECT_EQ(zoom::grabOffset(2.5), 2);
    EXPECT_EQ(zoom::grabOffset(3.5), 4);
    EXPECT_EQ(zoom::grabOffset(-0.5), 0);
    // The mouse position stays unrounded until the sum is formed.
    EXPECT_EQ(zoom::draggedPosition(32, 10.0, 4), 38);
    EXPECT_EQ(zoom::draggedPosition(32, 2.5, 2), 32);    // 32.5 -> 32
    EXPECT_EQ(zoom::draggedPosition(32, 3.5, 2), 34);    // 33.5 -> 34
    EXPECT_EQ(zoom::draggedPosition(0, -40.0, 10), -50); // no limit at the picture's edge
}

TEST(ZoomView, LabelJoinsPercentWidthAndHeight) {
    // Two spaces follow the percent sign, and the text ends in a space.
    EXPECT_EQ(zoom::labelText(150, 960, 720), QStringLiteral("150 %  960 px * 720 px "));
    EXPECT_EQ(zoom::labelText(1, 0, 0), QStringLiteral("1 %  0 px * 0 px "));
}
