#include "WorkArea.h"

#include <gtest/gtest.h>

TEST(WorkArea, AWindowIsMovedNoFurtherThanNeededToLieInside) {
    const QRect area(0, 0, 1280, 768);
    const QSize outer(300, 200);
    const struct {
        QPoint wanted, expected;
    } cases[] = {
        {{100, 100}, {100, 100}},  // inside: stays
        {{0, -20}, {0, 0}},        // title bar above the screen
        {{-5, 300}, {0, 300}},     // off the left edge
        {{1000, 100}, {980, 100}}, // off the right edge
        {{100, 700}, {100, 568}},  // below the bottom (a panel there)
        {{980, 568}, {980, 568}},  // touching the bottom-right corner
        {{-50, -50}, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepInside(c.wanted, outer, area), c.expected)
            << c.wanted.x() << "," << c.wanted.y();
}

TEST(WorkArea, AWindowLargerThanTheAreaKeepsItsTopLeftCornerInside) {
    EXPECT_EQ(keepInside({50, 50}, {2000, 1000}, QRect(10, 20, 1280, 768)), QPoint(10, 20));
}

TEST(WorkArea, TheDockedPairMovesTogetherUntilBothWindowsAreInside) {
    const QRect area(0, 24, 1280, 776); // a panel on top
    const QSize main(530, 600), editor(260, 450);
    // The editor would stick out on the right: the pair moves left as a whole.
    EXPECT_EQ(dockedPairInside({600, 100}, main, editor, area), QPoint(490, 100));
    // Above the panel: down to the work area's top.
    EXPECT_EQ(dockedPairInside({100, -20}, main, editor, area), QPoint(100, 24));
    // The taller window decides how far up from the bottom.
    EXPECT_EQ(dockedPairInside({100, 500}, main, {260, 700}, area), QPoint(100, 100));
}
