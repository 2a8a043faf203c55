// The last frame again and the delayed capture.
#include "Countdown.h"
#include "Form1.h"
#include "FormCap.h"
#include "FormHelpers.h"
#include "PictureBox.h"
#include "ScreenGrabber.h"
#include "Settings.h"
#include "SettingsDialog.h"
#include "TemporaryConfigHome.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The striped desktop with every pixel's colour turned round: the same place, new pixels.
QImage changedDesktop() {
    // Inverting keeps the striped desktop's size, so a rectangle copied from it has the same place
    // but different pixels. That lets a test tell a fresh grab apart from pixels left over from an
    // earlier run.
    QImage image = stripedDesktop();
    image.invertPixels();
    return image;
}

// Each test gets a temporary configuration home and a reset editor flag. It also gets a grabber
// that serves the striped desktop. m_config is built before SetUp runs, so the check at the top of
// SetUp tests a home that already exists.
class Form1Again : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        // snap::EditorShown is a global that outlives every Form1. Without this reset, an editor
        // shown by an earlier test would look like one shown by this test.
        snap::EditorShown = false;
        // Installed before any Form1 is loaded. The last-frame test later swaps in a grabber for
        // the changed desktop.
        platform::setScreenGrabber(platform::createImageScreenGrabber(stripedDesktop()));
    }
    // Converting to RGB32 makes the comparison about pixels alone, whatever format the editor's
    // picture box keeps. The desktop copies it is compared with are taken from RGB32 images.
    QImage editorPicture(const Form1 &form) const {
        return form.formCap()->picS->picture().convertToFormat(QImage::Format_RGB32);
    }

    TemporaryConfigHome m_config;
};

} // namespace

TEST_F(Form1Again, TheProgramsOwnCapturesComeAfterTheTrayMenusItems) {
    Form1 form;
    form.Form_Load();
    const QList<QAction *> items = form.mnuMain->actions();
    const qsizetype exit = items.indexOf(form.mnuExit);
    // The size check pins exactly five items after mnuExit. For example, if mnuExit sits at index
    // 4, the menu must hold 10 actions: indices 5 to 9 are checked below, and nothing may follow
    // mnuSettings.
    ASSERT_EQ(items.size(), exit + 6);
    EXPECT_TRUE(items[exit + 1]->isSeparator());
    EXPECT_EQ(items[exit + 2], form.mnuCaptureLast);
    EXPECT_EQ(items[exit + 3], form.mnuCaptureDelayed);
    EXPECT_TRUE(items[exit + 4]->isSeparator());
    EXPECT_EQ(items[exit + 5], form.mnuSettings);
    EXPECT_EQ(form.mnuSettings->text(), QStringLiteral("Einstellungen…"));
    EXPECT_EQ(form.mnuCaptureLast->text(), QStringLiteral("Letzten Bereich capturen"));
    EXPECT_EQ(form.mnuCaptureDelayed->text(), QStringLiteral("Capture in 3 Sekunden"));
}

TEST_F(Form1Again, TheLastFrameIsTakenAgainFromTheNewScreenWithoutTheSelection) {
    {
        Form1 first;
        first.Form_Load();
        frmFullScr::instance().setFramePosition(33, 47);
        // The Return press is armed before the click because the capture call only comes back once
        // the selection has been answered. The assertion after the call relies on that.
        pressInSelectionWhenShown(Qt::Key_Return);
        first.mnuCapture_Click();
        ASSERT_TRUE(snap::RegionConfirmed);
        // Confirming a region stores it: frame position (33,47) plus the default 128 by 128 size.
        EXPECT_EQ(settings::readLastFrame(), QRect(33, 47, 128, 128));
    }
    // A new run with a changed screen: the same rectangle, its new pixels, and no selection.
    frmFullScr::instance().setFramePosition(0, 0);
    const QImage changed = changedDesktop();
    platform::setScreenGrabber(platform::createImageScreenGrabber(changed));
    snap::EditorShown = false;
    Form1 second;
    second.Form_Load();
    EXPECT_EQ(frmFullScr::instance().shpBox().topLeft(), QPoint(33, 47))
        << "the selection starts where the last one ended";
    // The guard records whether the selection window appears while it is alive. The assertion
    // below requires that capturing the last frame never shows it.
    SelectionShownGuard guard;
    second.mnuCaptureLast->trigger();

    EXPECT_FALSE(guard.shown());
    EXPECT_TRUE(second.formCap()->isVisible());
    EXPECT_TRUE(second.isVisible()) << "like a confirmed tray capture";
    EXPECT_EQ(second.formCap()->windowTitle(), QStringLiteral("Capturebild 128 * 128 px"));
    // The editor must hold the inverted pixels at (33,47). The old striped pixels from the first
    // run must not be reused.
    EXPECT_EQ(editorPicture(second), changed.copy(33, 47, 128, 128));
    EXPECT_TRUE(frmFullScr::instance().pic->picture().isNull()) << "frozen screen released";
}

TEST_F(Form1Again, WithoutALastFrameTheUserPlacesOne) {
    Form1 form;
    form.Form_Load();
    ASSERT_EQ(settings::readLastFrame(), std::nullopt);
    frmFullScr::instance().setFramePosition(12, 21);
    pressInSelectionWhenShown(Qt::Key_Return);
    // The first argument asks for the last frame and the second is the delay in seconds. With
    // nothing stored, the request falls back to the selection, which the armed Return confirms at
    // (12,21).
    form.captureRequested(true, 0);
    ASSERT_TRUE(snap::RegionConfirmed);
    EXPECT_EQ(editorPicture(form), stripedDesktop().copy(12, 21, 128, 128));
    EXPECT_EQ(settings::readLastFrame(), QRect(12, 21, 128, 128));
}

// A two-second countdown shows without taking focus. A second request made during it is dropped.
// When the count reaches zero, the selection opens, confirmed by Return from the whenShown
// callback.
TEST_F(Form1Again, ADelayedCaptureCountsDownOffTheSelectionAndTakesNoSecondRequest) {
    Form1 form;
    form.Form_Load();
    form.captureRequested(false, 2);
    const Countdown *count = form.countdown();
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    EXPECT_TRUE(count->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(count->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // A request while it counts is left out: no second countdown, no selection now.
    form.captureRequested(false, 0);
    EXPECT_FALSE(frmFullScr::instance().isVisible());
    EXPECT_EQ(count->secondsLeft(), 2);

    // Waits up to five seconds for the countdown text to move from 2 to 1, so the count is running
    // on the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("1"); }, 5000));
    bool countShownWithSelection = true;
    // The callback runs when the selection window appears. It records whether the countdown was
    // still visible at that moment, then presses Return to confirm the region.
    whenShown([] { return &frmFullScr::instance(); },
              [&](QWidget *selection) {
                  countShownWithSelection = count->isVisible();
                  QTest::keyClick(selection, Qt::Key_Return);
              });
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.formCap()->isVisible(); }, 5000));
    // By the time the selection appears, the countdown must already be hidden and, below, stopped.
    EXPECT_FALSE(countShownWithSelection);
    EXPECT_FALSE(count->running());
    EXPECT_TRUE(snap::RegionConfirmed);
}

TEST_F(Form1Again, ADelayedLastFrameNeedsNoSelection) {
    // Stored before the form is made, so Form_Load reads this frame. With a one-second delay, the
    // countdown ends in a direct grab of (7,9,128,128) with no selection.
    settings::writeLastFrame(QRect(7, 9, 128, 128));
    Form1 form;
    form.Form_Load();
    form.captureRequested(true, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.formCap()->isVisible(); }, 5000));
    EXPECT_FALSE(form.countdown()->isVisible());
    EXPECT_EQ(editorPicture(form), stripedDesktop().copy(7, 9, 128, 128));
}

// "Einstellungen…" from the menu bar and from the tray opens one dialog; a size set there
// shows in the main window's frame without a new start, and "Abbrechen" leaves it.
TEST_F(Form1Again, ASizeSetInTheSettingsShowsInTheFrameAtOnce) {
    Form1 form;
    form.Form_Load();
    // Collects every visible top-level SettingsDialog. Counting them shows whether a second
    // trigger opened another dialog or reused the open one.
    const auto shown = [] {
        QList<SettingsDialog *> dialogs;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<SettingsDialog *>(window);
                dialog && dialog->isVisible())
                dialogs << dialog;
        return dialogs;
    };
    EXPECT_EQ(form.m_einstellungen->text(), QStringLiteral("&Einstellungen…"));
    form.m_einstellungen->trigger();
    ASSERT_EQ(shown().size(), 1);
    form.mnuSettings->trigger();
    ASSERT_EQ(shown().size(), 1) << "a second dialog opened";
    SettingsDialog *dialog = shown().first();
    const auto setSize = [&dialog] {
        qobject_cast<QLineEdit *>(dialog->field(QStringLiteral("breite")))->setText("200");
        qobject_cast<QLineEdit *>(dialog->field(QStringLiteral("hoehe")))->setText("96");
    };
    setSize();
    // A QPointer becomes null once its object is deleted. The wait below therefore requires that
    // rejecting the dialog ends with it destroyed, not merely hidden.
    QPointer<SettingsDialog> closing = dialog;
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }, 5000));
    // The size typed before "Abbrechen" must not reach the frame.
    EXPECT_EQ(form.Imgh->size(), QSize(128, 128));

    form.mnuSettings->trigger();
    ASSERT_EQ(shown().size(), 1);
    dialog = shown().first();
    setSize();
    dialog->accept();
    // Accepting applies the typed 200 by 96 to the frame at once and writes the width to the
    // settings.
    EXPECT_EQ(form.Imgh->size(), QSize(200, 96));
    EXPECT_EQ(settings::readCaptureWidth(), 200);
    // The capture sizes are globals that outlive the temporary configuration home, so they are set
    // back to their defaults for later tests.
    snap::CaptureWidth = settings::captureWidth.defaultValue;
    snap::CaptureHeight = settings::captureHeight.defaultValue;
}
