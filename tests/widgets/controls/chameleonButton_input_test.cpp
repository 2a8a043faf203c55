/*
 * Exercises chameleonButton's mouse and keyboard handling inside the ButtonHost fixture, judging
 * by grabbed pictures rather than internal state. SetUp records the look before the button gets
 * focus, and pressedLook captures what the button shows while Space is held. The tests check that
 * MouseOver and MouseOut pair up, that hovering repaints only on entering and leaving, and which
 * buttons and keys press and click. They also cover the checkbox toggle, the access key, arrow-key
 * focus moves and a disabled button raising nothing.
 */
#include "ButtonHost.h"

#include <QSignalSpy>

#include <vector>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counts only from construction on; earlier paints are not included.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event, paints included, go on to the widget.
        return false;
    }
};

} // namespace

class ButtonInput : public ButtonHost {
protected:
    void SetUp() override {
        ButtonHost::SetUp();
        // Taken after ButtonHost::SetUp but before focus is given, so upLook is the unfocused,
        // unhovered look.
        upLook = picture();
        // Focus is needed for the Space presses below to reach the button.
        button->setFocus();
    }
    // What the button shows while Space is held: its pressed look.
    QImage pressedLook() {
        QTest::keyPress(button, Qt::Key_Space);
        QImage look = picture();
        QTest::keyRelease(button, Qt::Key_Space);
        return look;
    }

    QImage upLook;
};

TEST_F(ButtonInput, MouseOverOnceOnEnteringAndMouseOutOnceOnLeaving) {
    QSignalSpy over(button, &chameleonButton::MouseOver);
    QSignalSpy out(button, &chameleonButton::MouseOut);
    QTest::mouseMove(button, centre());
    // Further moves inside the button must not raise MouseOver again.
    QTest::mouseMove(button, centre() + QPoint(10, 3));
    QTest::mouseMove(button, QPoint(3, 3));
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(out.count(), 0);
    moveAway();
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(out.count(), 1);
    // A second move away while already outside raises no second MouseOut.
    moveAway();
    EXPECT_EQ(out.count(), 1);
    // The hover look is gone with the mouse.
    button->clearFocus();
    EXPECT_EQ(picture(), upLook);
}

TEST_F(ButtonInput, MovesOverAHoveredButtonDrawNothing) {
    QTest::mouseMove(button, centre());
    // Paints caused by entering are flushed before counting starts, so only the sweep's paints
    // count.
    QCoreApplication::processEvents();
    PaintCounter counter(button);
    // Sweeps across the width in steps of 7 at mid-height, keeping 5 pixels inside each edge.
    for (int x = 5; x < W - 5; x += 7)
        QTest::mouseMove(button, QPoint(x, H / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // Leaving draws again.
    moveAway();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

TEST_F(ButtonInput, LeftClickRaisesClickAndRightClickNeverPresses) {
    QSignalSpy click(button, &chameleonButton::Click);
    std::vector<short> down;
    QObject::connect(button, &chameleonButton::MouseDown,
                     [&](short &b, short &, float &, float &) { down.push_back(b); });
    const QImage pressed = pressedLook();
    // If the pressed look equalled the current one, every picture comparison below would pass
    // without proving anything.
    ASSERT_NE(pressed, picture());
    // The Space press and release inside pressedLook raised a Click, which is discarded here.
    click.clear();

    QTest::mousePress(button, Qt::RightButton, {}, centre());
    EXPECT_NE(picture(), pressed);
    QTest::mouseRelease(button, Qt::RightButton, {}, centre());
    EXPECT_EQ(click.count(), 0);
    EXPECT_EQ(down, std::vector<short>{2}) << "MouseDown is raised for the right button too";

    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    EXPECT_EQ(picture(), pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre());
    EXPECT_EQ(click.count(), 1);
    EXPECT_NE(picture(), pressed);

    // Released outside the button: no click.
    QTest::mousePress(button, Qt::LeftButton, {}, centre());
    // Released well outside the W by H button.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(W + 20, H + 20));
    EXPECT_EQ(click.count(), 1);
}

TEST_F(ButtonInput, SpaceShowsThePressedLookAndItsReleaseClicks) {
    QSignalSpy click(button, &chameleonButton::Click);
    std::vector<short> keys;
    QObject::connect(button, &chameleonButton::KeyDown,
                     [&](short &code, short &) { keys.push_back(code); });
    QObject::connect(button, &chameleonButton::KeyUp,
                     [&](short &code, short &) { keys.push_back(short(-code)); });
    const QImage focused = picture();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_NE(picture(), focused);
    EXPECT_EQ(click.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(click.count(), 1);
    // After the release the look goes back to the focused one, not to upLook.
    EXPECT_EQ(picture(), focused);
    // KeyDown and KeyUp carry the virtual key code of Space (up recorded negated).
    EXPECT_EQ(keys, (std::vector<short>{32, -32}));
}

TEST_F(ButtonInput, SpaceThenAnotherKeyRaisesNoClick) {
    QSignalSpy click(button, &chameleonButton::Click);
    QTest::keyPress(button, Qt::Key_Space);
    // Releasing a different key ends the Space press without a click.
    QTest::keyRelease(button, Qt::Key_A);
    EXPECT_EQ(click.count(), 0);
    // Another key pressed in between: releasing Space does not click either.
    QTest::keyPress(button, Qt::Key_A);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(click.count(), 0);
}

TEST_F(ButtonInput, CheckBoxBehaviourTogglesValueAndStaysPressedWhileSet) {
    const QImage pressed = pressedLook();
    // Turned on only after pressedLook, so the pressed reference is an ordinary push button's
    // press.
    button->setCheckBoxBehaviour(true);
    QSignalSpy click(button, &chameleonButton::Click);

    // A full click sets Value and leaves the button showing its pressed look.
    QTest::mouseClick(button, Qt::LeftButton, {}, centre());
    EXPECT_TRUE(button->Value());
    EXPECT_EQ(picture(), pressed);
    moveAway();
    EXPECT_EQ(picture(), pressed) << "leaving keeps a set button pressed";

    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(button->Value());
    EXPECT_NE(picture(), pressed);
    // The mouse click and the Space click each raised Click.
    EXPECT_EQ(click.count(), 2);
}

TEST_F(ButtonInput, AccessKeyClicksAndArrowsMoveTheFocus) {
    QSignalSpy click(button, &chameleonButton::Click);
    // Alt+O is sent to the window, not the button, and reaches the button through its access key.
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(click.count(), 1);

    // Down and Up both move focus to other, the fixture's second widget.
    QTest::keyClick(button, Qt::Key_Down);
    EXPECT_TRUE(other->hasFocus());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Up);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(ButtonInput, DisabledButtonRaisesNoClick) {
    QSignalSpy click(button, &chameleonButton::Click);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, centre());
    // Neither the mouse nor the access key clicks while disabled.
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(click.count(), 0);
}
