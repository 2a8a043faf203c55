/*
 * Tests the capture selection frame. It covers the geometry helpers for handles, the hint, the
 * loupe, key steps and typed places. It also covers FrameSelection, which moves a frame by mouse
 * and keys and publishes the result into the snap globals (SelLeft, SelRight, SelWidth and the
 * rest). Before each test the fixture sets a 128 by 160 capture size, loads the form, moves the
 * frame to (100, 200) and calls PlaceFrame. Afterwards it resets the shared capture globals to 128
 * by 128. A drag changes only the frame while the button is down, and the selection follows on
 * release; keys and typed places publish at once.
 */
#include "../../common/ExpectSelection.h"
#include "FrameSelection.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <vector>

using namespace selection;

namespace {

class FrameSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A width and height that differ make a swapped axis show up in every expectation.
        snap::CaptureWidth = 128;
        snap::CaptureHeight = 160;
        frame.Form_Load();
        frame.moveFrameTo({100, 200});
        // PlaceFrame gives the frame its full capture size. After Form_Load alone the frame is one
        // pixel smaller each way.
        frame.PlaceFrame();
    }
    void TearDown() override {
        snap::CaptureWidth = 128;
        snap::CaptureHeight = 128;
    }

    // The selection must always be the frame as it stands, at the capture size.
    void expectSelectionAt(int left, int top) {
        expectSelection(frame.frame(), left, top);
        // After every finished action the border is solid again and no drag is pending, so
        // leftover press state fails here.
        EXPECT_FALSE(frame.borderDotted());
        EXPECT_FALSE(frame.dragging());
    }

    FrameSelection frame;
};

// Each 10-pixel handle is centred on a corner one past the frame. The right side is at 100 + 128 =
// 228, and 228 - 5 = 223. The bottom is at 200 + 160 = 360, and 360 - 5 = 355. The indices run
// top-left, top-right, bottom-right, bottom-left.
TEST(FrameGeometry, HandlesAreTenPixelsCentredOnTheCornersOnePastTheFrame) {
    const QRect f(100, 200, 128, 160);
    EXPECT_EQ(handleRect(f, 0), QRect(95, 195, 10, 10));
    EXPECT_EQ(handleRect(f, 1), QRect(223, 195, 10, 10));
    EXPECT_EQ(handleRect(f, 2), QRect(223, 355, 10, 10));
    EXPECT_EQ(handleRect(f, 3), QRect(95, 355, 10, 10));
}

TEST(FrameGeometry, HintStandsFivePixelsRightOfAndBelowTheFrameEvenOffScreen) {
    // The hint stands at the right edge plus 5 and the bottom edge plus 5: 100 + 128 + 5 = 233 and
    // 200 + 160 + 5 = 365. The second row lands at 2033, and no clamping pulls it back.
    EXPECT_EQ(hintPosition(QRect(100, 200, 128, 160)), QPoint(233, 365));
    EXPECT_EQ(hintPosition(QRect(1900, 1060, 128, 128)), QPoint(2033, 1193));
    EXPECT_EQ(hintPosition(QRect(-300, -400, 128, 128)), QPoint(-167, -267));
}

TEST(LoupeGeometry, TheSourceIsCentredOnThePixelLookedAt) {
    // The 15 by 15 source starts 7 pixels before the point (100 - 7 = 93), so the point is its
    // centre pixel. At the origin the source reaches into negative coordinates.
    EXPECT_EQ(loupeSource(QPoint(100, 50)), QRect(93, 43, 15, 15));
    EXPECT_EQ(loupeSource(QPoint(0, 0)), QRect(-7, -7, 15, 15));
}

TEST(LoupeGeometry, WhileDraggingItLooksAtTheFramesCornerNearestThePointer) {
    // The corners are the frame's last pixels, not one past: 100 + 128 - 1 = 227 and 200 + 160 - 1
    // = 359. A pointer outside the frame still maps to the nearest corner.
    const QRect f(100, 200, 128, 160); // last pixel (227, 359)
    struct Case {
        QPointF pointer;
        QPoint corner;
    } cases[] = {
        {{110, 210}, {100, 200}}, {{220, 210}, {227, 200}}, {{220, 350}, {227, 359}},
        {{110, 350}, {100, 359}}, {{0, 0}, {100, 200}},     {{900, 900}, {227, 359}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nearestCorner(f, c.pointer), c.corner) << c.pointer.x() << "," << c.pointer.y();
}

TEST(LoupeGeometry, ItStandsBesideTheAnchorOnTheDesktopAndClearOfTheFrame) {
    // The place keeps 16 pixels from the anchor on each axis. Below right of (500, 400) gives 516,
    // 416. Below left gives 500 - 16 - 122 = 362. Above left of (990, 790) gives 990 - 16 - 122 =
    // 852 and 790 - 16 - 140 = 634. Above right of (10, 400) gives 26 and 400 - 16 - 140 = 244.
    const QRect desktop(0, 0, 1000, 800);
    const QSize size(122, 140);
    const QRect none[] = {QRect()};
    const QRect frame[] = {QRect(495, 395, 200, 200)};
    const QRect below[] = {QRect(0, 420, 1000, 10)};
    const QRect everywhere[] = {desktop};
    struct Case {
        std::vector<QPoint> anchors;
        std::span<const QRect> avoid;
        QRect desktop;
        QRect place;
    } cases[] = {
        // Free space all round: below right.
        {{{500, 400}}, none, desktop, {516, 416, 122, 140}},
        // The frame below right of its top-left corner: below left.
        {{{500, 400}}, frame, desktop, {362, 416, 122, 140}},
        // At the desktop's right and bottom edges: above left.
        {{{990, 790}}, none, desktop, {852, 634, 122, 140}},
        // At the left edge with the frame below: above right.
        {{{10, 400}}, below, desktop, {26, 244, 122, 140}},
        // Inside the frame: beside the next anchor, the frame's corner.
        {{{600, 500}, {495, 395}}, frame, desktop, {357, 411, 122, 140}},
        // Nowhere clear of the frame: the first on the desktop beside the first anchor.
        {{{990, 400}, {10, 10}}, everywhere, desktop, {852, 416, 122, 140}},
        // A desktop too small for it: below right.
        {{{50, 50}}, none, {0, 0, 100, 100}, {66, 66, 122, 140}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(placeBeside(c.anchors, size, c.avoid, c.desktop), c.place)
            << c.anchors[0].x() << "," << c.anchors[0].y();
}

// Arrow keys step by one pixel, and PageUp, PageDown, End and Home step diagonally. Shift makes
// the step 10, also together with Ctrl, but Shift with Alt stays at 1, and Ctrl alone changes
// nothing. Every other key code in the table gives no step.
TEST(FrameGeometry, KeyStepsByKeyAndShiftState) {
    struct Case {
        int key, shift;
        QPoint step;
    } cases[] = {
        {vbKeyRight, 0, {1, 0}},
        {vbKeyLeft, 0, {-1, 0}},
        {vbKeyDown, 0, {0, 1}},
        {vbKeyUp, 0, {0, -1}},
        {vbKeyPageUp, 0, {1, -1}},
        {vbKeyPageDown, 0, {1, 1}},
        {vbKeyEnd, 0, {-1, 1}},
        {vbKeyHome, 0, {-1, -1}},
        {vbKeyRight, vbShiftMask, {10, 0}},
        {vbKeyUp, vbShiftMask | vbCtrlMask, {0, -10}},
        {vbKeyHome, vbShiftMask, {-10, -10}},
        {vbKeyLeft, vbCtrlMask, {-1, 0}},
        {vbKeyDown, vbShiftMask | vbAltMask, {0, 1}},
        {41, vbShiftMask, {0, 0}},
        {44, 0, {0, 0}},
        {vbKeyF1, 0, {0, 0}},
        {vbKeyReturn, 0, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyStep(c.key, c.shift), c.step) << "key " << c.key << " shift " << c.shift;
}

// The bounds are left 100, top 200, right 228 and bottom 360, all of them exclusive. So x = 100 or
// 228 and y = 200 or 360 lie on the border, while 227 and a fractional 150.5 count as inside.
TEST(FrameGeometry, OnlyPointsStrictlyInsideTheFrameCount) {
    struct Case {
        QPointF p;
        bool inside;
    } cases[] = {
        {{101, 201}, true},  {{227, 359}, true},  {{150.5, 250}, true},
        {{100, 250}, false}, {{228, 250}, false}, {{150, 200}, false},
        {{150, 360}, false}, {{99, 250}, false},  {{500, 500}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isInsideFrame(c.p, 100, 200, 228, 360), c.inside) << c.p.x() << "," << c.p.y();
}

// At load the fresh frame already publishes the full 128 by 160 to SelWidth and SelHeight,
// although its own rectangle stays 127 by 159 until PlaceFrame.
TEST_F(FrameSelectionTest, LoadingPublishesTheFrameOnePixelSmallerThenActivationRestoresIt) {
    FrameSelection fresh;
    fresh.Form_Load();
    EXPECT_EQ(fresh.frame().size(), QSize(127, 159));
    EXPECT_EQ(snap::SelWidth, 128);
    EXPECT_EQ(snap::SelHeight, 160);
    fresh.PlaceFrame();
    EXPECT_EQ(fresh.frame().size(), QSize(128, 160));
}

TEST_F(FrameSelectionTest, PlaceFrameFollowsANewCaptureSize) {
    snap::CaptureWidth = 176;
    snap::CaptureHeight = 208;
    frame.PlaceFrame();
    EXPECT_EQ(frame.frame(), QRect(100, 200, 176, 208));
    // SelRight and SelBottom lie one past the last pixel, left plus width: 100 + 176 = 276 and 200
    // + 208 = 408.
    EXPECT_EQ(snap::SelRight, 276);
    EXPECT_EQ(snap::SelBottom, 408);
    EXPECT_EQ(snap::SelWidth, 176);
}

TEST_F(FrameSelectionTest, DragMovesTheFrameByThePointerKeepingItsSize) {
    frame.mouseDown({150, 250});
    EXPECT_TRUE(frame.dragging());
    EXPECT_TRUE(frame.borderDotted());
    // The press is at (150, 250). Moving to (170, 240) is an offset of (+20, -10), which puts the
    // frame at (120, 190).
    frame.mouseMove({170, 240});
    EXPECT_EQ(frame.frame().topLeft(), QPoint(120, 190));
    frame.mouseMove({137, 291});
    // Each move is measured from the press, not from the previous move.
    EXPECT_EQ(frame.frame().topLeft(), QPoint(87, 241));
    EXPECT_EQ(snap::SelLeft, 100) << "the selection changes only on release";
    frame.mouseUp();
    expectSelectionAt(87, 241);
}

TEST_F(FrameSelectionTest, DragMayLeaveTheScreen) {
    frame.mouseDown({101, 201});
    // The offset from the press is (-501, -701), which takes (100, 200) to (-401, -501). The drag
    // is not kept on the desktop.
    frame.mouseMove({-400, -500});
    frame.mouseUp();
    expectSelectionAt(-401, -501);
}

TEST_F(FrameSelectionTest, PressOnTheBorderOrOutsideMovesNothing) {
    // The points lie on the four border lines, plus one point outside. Each press dots the border
    // but starts no drag, so the move leaves the frame at (100, 200).
    for (QPointF p : {QPointF(100, 250), QPointF(228, 250), QPointF(150, 200), QPointF(150, 360),
                      QPointF(20, 20)}) {
        frame.mouseDown(p);
        EXPECT_FALSE(frame.dragging());
        EXPECT_TRUE(frame.borderDotted()) << "any press shows the dotted border";
        frame.mouseMove(p + QPointF(40, 40));
        EXPECT_EQ(frame.frame().topLeft(), QPoint(100, 200));
        frame.mouseUp();
        expectSelectionAt(100, 200);
    }
}

TEST_F(FrameSelectionTest, ClickInsideWithoutMovingLeavesTheFrameWhereItIs) {
    frame.mouseDown({150, 250});
    frame.mouseUp();
    expectSelectionAt(100, 200);
}

TEST_F(FrameSelectionTest, KeysMoveTheFrame) {
    // Right gives 101. Shift+Down gives 200 + 10 = 210. Shift+Ctrl+Home gives (91, 200).
    // Ctrl+PageUp is a single (+1, -1) step to (92, 199). F1 does nothing.
    frame.keyDown(vbKeyRight, 0);
    expectSelectionAt(101, 200);
    frame.keyDown(vbKeyDown, vbShiftMask);
    expectSelectionAt(101, 210);
    frame.keyDown(vbKeyHome, vbShiftMask | vbCtrlMask);
    expectSelectionAt(91, 200);
    frame.keyDown(vbKeyPageUp, vbCtrlMask);
    expectSelectionAt(92, 199);
    frame.keyDown(vbKeyF1, 0);
    expectSelectionAt(92, 199);
}

TEST_F(FrameSelectionTest, ACaptureSizeBeyondTheDesktopOrBelowOnePixelIsLimited) {
    // Each axis is limited to the range from 1 to the desktop size. 0, -5 and INT_MIN become 1,
    // while INT_MAX and 65535 become 1920 or 1080.
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const struct Case {
        int width, height;
        QSize frame;
    } cases[] = {
        {0, -5, {1, 1}},
        {most, least, {1920, 1}},
        {least, most, {1, 1080}},
        {65535, 65535, {1920, 1080}},
        {1920, 1080, {1920, 1080}},
        {176, 208, {176, 208}},
    };
    // The fixture's frame needs the desktop size as well, because its PlaceFrame below must apply
    // the same limit as Form_Load does for the fresh one.
    frame.setDesktopSize({1920, 1080});
    for (const Case &c : cases) {
        snap::CaptureWidth = c.width;
        snap::CaptureHeight = c.height;
        FrameSelection fresh;
        fresh.setDesktopSize({1920, 1080});
        fresh.Form_Load();
        EXPECT_EQ(QSize(snap::SelWidth, snap::SelHeight), c.frame) << c.width << "x" << c.height;
        frame.PlaceFrame();
        EXPECT_EQ(frame.frame(), QRect(QPoint(100, 200), c.frame));
        EXPECT_EQ(snap::SelRight - snap::SelLeft, c.frame.width());
        EXPECT_EQ(QSize(snap::SelWidth, snap::SelHeight), c.frame);
    }
}

TEST_F(FrameSelectionTest, TheFrameGoesFarOffTheScreenButNotBeyondWhatPositionsCanHold) {
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    snap::CaptureWidth = 65535;
    snap::CaptureHeight = 65535;
    // Moving to the int extremes clamps the top-left corner to FrameReach on each axis.
    frame.moveFrameTo({most, least});
    frame.PlaceFrame();
    EXPECT_EQ(frame.frame().topLeft(), QPoint(FrameReach, -FrameReach));
    // Shift+PageUp is (+10, -10), outward on both axes at the limit, so the frame stays where it
    // is.
    frame.keyDown(vbKeyPageUp, vbShiftMask);
    EXPECT_EQ(frame.frame().topLeft(), QPoint(FrameReach, -FrameReach));
    // The sums stay exact at the limit: the bottom-right handle is at FrameReach + 65535 - 5, and
    // the hint at FrameReach + 65535 + 5.
    EXPECT_EQ(handleRect(frame.frame(), 2).topLeft(),
              QPoint(FrameReach + 65535 - 5, -FrameReach + 65535 - 5));
    EXPECT_EQ(hintPosition(frame.frame()), QPoint(FrameReach + 65540, -FrameReach + 65540));
    frame.mouseDown({FrameReach + 1.0, -FrameReach + 1.0});
    // A drag offset of about 1e12 is clamped as well, so SelRight below stays at FrameReach +
    // 65535.
    frame.mouseMove({1e12, -1e12});
    frame.mouseUp();
    EXPECT_EQ(frame.frame().topLeft(), QPoint(FrameReach, -FrameReach));
    EXPECT_EQ(snap::SelRight, FrameReach + 65535);
}

} // namespace

TEST(FrameGeometry, APlaceIsTypedAsTwoWholeNumbers) {
    // A comma, a semicolon or blanks may separate the two numbers, and signs are allowed. A
    // missing or third number, a decimal, and a number beyond int are refused.
    const std::pair<const char *, std::optional<QPoint>> cases[] = {
        {"300,150", QPoint(300, 150)},
        {" 300 , 150 ", QPoint(300, 150)},
        {"300;150", QPoint(300, 150)},
        {"300 150", QPoint(300, 150)},
        {"-5,+7", QPoint(-5, 7)},
        {"300", std::nullopt},
        {"300,", std::nullopt},
        {"x300,150", std::nullopt},
        {"3.5,150", std::nullopt},
        {"1,2,3", std::nullopt},
        {"", std::nullopt},
        {"9999999999,1", std::nullopt},
    };
    for (const auto &[text, place] : cases)
        EXPECT_EQ(typedPosition(QString::fromUtf8(text)), place) << '"' << text << '"';
}

TEST_F(FrameSelectionTest, ATypedPlaceKeepsTheWholeFrameOnTheDesktop) {
    // With a 1280 by 800 desktop and a 128 by 160 frame, the top-left corner may go at most to
    // 1280 - 128 = 1152 and 800 - 160 = 640. Negative values become 0, and each axis is clamped on
    // its own, so (99999, 5) becomes (1152, 5).
    frame.setDesktopSize({1280, 800});
    const std::pair<QPoint, QPoint> cases[] = {
        {{300, 150}, {300, 150}},   {{0, 0}, {0, 0}},           {{-5, -1}, {0, 0}},
        {{1152, 640}, {1152, 640}}, {{1153, 641}, {1152, 640}}, {{99999, 5}, {1152, 5}},
    };
    for (const auto &[typed, placed] : cases) {
        frame.moveFrameInside(typed);
        expectSelectionAt(placed.x(), placed.y());
    }
}

TEST_F(FrameSelectionTest, AScreenIsTheMonitorAPointIsOnOrTheWholeDesktop) {
    frame.setDesktopSize({1440, 600});
    // With no monitors set, the desktop counts as the only screen.
    EXPECT_EQ(frame.screenAt({700, 500}), QRect(0, 0, 1440, 600)) << "one screen";
    // Side by side, of different heights: below the smaller one no monitor shows the desktop.
    frame.setScreens({QRect(0, 0, 640, 480), QRect(640, 0, 800, 600)});
    // A point maps to the monitor whose rectangle holds it, with the right and bottom edges
    // excluded. A point on no monitor, such as (100, 500) below the 480-high one, or x = -1, gives
    // the whole 1440 by 600 desktop.
    const std::pair<QPoint, QRect> cases[] = {
        {{0, 0}, {0, 0, 640, 480}},      {{639, 479}, {0, 0, 640, 480}},
        {{640, 0}, {640, 0, 800, 600}},  {{1439, 599}, {640, 0, 800, 600}},
        {{100, 500}, {0, 0, 1440, 600}}, {{-1, 0}, {0, 0, 1440, 600}},
    };
    for (const auto &[p, screen] : cases)
        EXPECT_EQ(frame.screenAt(p), screen) << p.x() << "," << p.y();
    // A typed place may put the frame across the monitors.
    frame.moveFrameInside({600, 100});
    // The frame's right edge at 600 + 128 = 728 crosses the monitor border at 640 and is kept, so
    // the clamp is to the desktop, not to one monitor.
    expectSelectionAt(600, 100);
}
