/*
 * Checks layoutEditor, which sizes the editor's client area to fit a picture. The design size is
 * the minimum. A larger picture widens the window or lengthens the picture view, with the banner
 * moved below it. The screen caps the client area, and the picture view then scrolls.
 */
#include "EditorLayout.h"

#include <gtest/gtest.h>

namespace {
// The editor's design at 15 twips a pixel: 253 × 416, the picture from 128 down, a banner
// of 33 at the bottom; room for a picture of 253 × 255.
const QSize Design(253, 416);
constexpr int Top = 128, Banner = 33;
const QSize Screen(1280, 740);
} // namespace

// The design leaves 416 - 128 - 33 = 255 rows for the picture, so any picture within 253 × 255
// keeps the design's rectangles.
TEST(EditorLayout, APictureTheDesignHoldsKeepsTheDesign) {
    for (const QSize picture : {QSize(128, 128), QSize(253, 255), QSize(1, 1)}) {
        const EditorLayout l = layoutEditor(Design, Top, Banner, picture, Screen);
        EXPECT_EQ(l.client, Design);
        EXPECT_EQ(l.pictureView, QRect(0, 128, 253, 255));
        EXPECT_EQ(l.banner, QRect(0, 383, 253, 33));
    }
}

TEST(EditorLayout, ALargerPictureGrowsTheWindowAndPushesTheBannerBelowIt) {
    // The client grows to 128 + 320 + 33 = 481, and the banner starts at 128 + 320 = 448.
    const EditorLayout tall = layoutEditor(Design, Top, Banner, {240, 320}, Screen);
    EXPECT_EQ(tall.client, QSize(253, 128 + 320 + 33));
    EXPECT_EQ(tall.pictureView, QRect(0, 128, 253, 320));
    EXPECT_EQ(tall.banner, QRect(0, 448, 253, 33));

    // Only the width grows to 400; 200 rows fit in the design's 255, so the height stays 416.
    const EditorLayout wide = layoutEditor(Design, Top, Banner, {400, 200}, Screen);
    EXPECT_EQ(wide.client, QSize(400, 416));
    EXPECT_EQ(wide.pictureView, QRect(0, 128, 400, 255));
    EXPECT_EQ(wide.banner, QRect(0, 383, 400, 33));
}

TEST(EditorLayout, APictureLargerThanTheScreenAllowsIsScrolledInTheLargestWindow) {
    // The client is capped at the 1280 × 740 screen. The view gets 740 - 128 - 33 = 579 rows, and
    // the banner starts at 707.
    const EditorLayout l = layoutEditor(Design, Top, Banner, {2000, 1500}, Screen);
    EXPECT_EQ(l.client, Screen);
    EXPECT_EQ(l.pictureView, QRect(0, 128, 1280, 740 - 128 - 33));
    EXPECT_EQ(l.banner, QRect(0, 707, 1280, 33));
}

TEST(EditorLayout, AScreenSmallerThanTheDesignStillGetsTheDesign) {
    // The design size is kept even though it is wider than the 200-pixel screen.
    const EditorLayout l = layoutEditor(Design, Top, Banner, {300, 300}, {200, 300});
    EXPECT_EQ(l.client, Design);
    EXPECT_EQ(l.pictureView, QRect(0, 128, 253, 255));
}
