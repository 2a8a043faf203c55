/*
 * Tests Form1's region capture from start-up through selection to the editor. A confirmed region
 * reaches the editor unscaled, with its size in the caption, and the frozen screen is released. A
 * cancelled region leaves the editor hidden, and a screen that cannot be read is reported without
 * showing a selection. Capture still works after the selection window gives up its native surface.
 * Stored sizes are checked against the allowed range and the desktop's size. The fixture makes the
 * form after the temporary configuration home and loads it only after the grabber is installed.
 */
#include "Form1.h"
#include "FormCap.h"
#include "FormHelpers.h"
#include "MessageBox.h"
#include "PictureBox.h"
#include "ScreenGrabber.h"
#include "TemporaryConfigHome.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Form1Capture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        snap::EditorShown = false;
        // The grabber is installed before Form_Load, which runs the program's start-up, so no
        // start-up step can reach a grabber left by another test.
        platform::setScreenGrabber(platform::createImageScreenGrabber(m_desktop));
        m_form.Form_Load();
    }

    TemporaryConfigHome m_config;
    QImage m_desktop = stripedDesktop();
    Form1 m_form;
};

} // namespace

TEST_F(Form1Capture, StartUpRunsTheFirstCaptureWithoutShowingAnything) {
    // After start-up nothing has been confirmed or shown: neither the selection, the editor nor
    // the hide-on-activate flag.
    EXPECT_FALSE(snap::HideOnActivate);
    EXPECT_FALSE(snap::RegionConfirmed);
    EXPECT_FALSE(frmFullScr::instance().isVisible());
    EXPECT_FALSE(m_form.formCap()->isVisible());
    EXPECT_FALSE(snap::EditorShown);
}

// Counts the pictures asked of a fixed desktop.
class CountingGrabber : public platform::ScreenGrabber {
public:
    explicit CountingGrabber(QImage desktop)
        : m_inner(platform::createImageScreenGrabber(std::move(desktop))) {}
    QString name() const override { return QStringLiteral("counting"); }
    QRect desktopRect() override { return m_inner->desktopRect(); }
    QImage grab(const QRect &rect) override {
        ++grabs;
        return m_inner->grab(rect);
    }
    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        return m_inner->windowFrameOrigin(window);
    }
    int grabs = 0;

private:
    std::unique_ptr<platform::ScreenGrabber> m_inner;
};

TEST(Form1StartUp, TheFirstCaptureAsksForNoPixelsThatNobodySees) {
    TemporaryConfigHome config;
    ASSERT_TRUE(config.isValid());
    auto owned = std::make_unique<CountingGrabber>(stripedDesktop());
    // The raw pointer is kept because ownership moves to the platform. It stays valid only while
    // this grabber remains the installed one.
    CountingGrabber *grabber = owned.get();
    platform::setScreenGrabber(std::move(owned));
    Form1 form;
    form.Form_Load();
    // Loading the form asks for no pixels at all.
    EXPECT_EQ(grabber->grabs, 0);

    pressInSelectionWhenShown(Qt::Key_Escape);
    form.m_cap_Click();
    // A capture cancelled with Escape still costs exactly one grab, for the frozen screen the
    // selection is shown on.
    EXPECT_EQ(grabber->grabs, 1);
}

TEST_F(Form1Capture, AConfirmedRegionLandsUnscaledInTheEditorWithTheSizeInItsCaption) {
    frmFullScr::instance().setFramePosition(40, 70);
    pressInSelectionWhenShown(Qt::Key_Return);
    m_form.m_cap_Click();

    ASSERT_TRUE(snap::RegionConfirmed);
    EXPECT_TRUE(snap::EditorShown);
    FormCap &editor = *m_form.formCap();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Capturebild 128 * 128 px"));
    // The picture keeps the selected 128 by 128 size, with no scaling.
    EXPECT_EQ(editor.picS->size(), QSize(128, 128));
    EXPECT_EQ(editor.picS->picture().convertToFormat(QImage::Format_RGB32),
              m_desktop.copy(40, 70, 128, 128));
    // The selection's picture box holds the frozen screen only while selecting; after confirming
    // it must be empty again.
    EXPECT_TRUE(frmFullScr::instance().pic->picture().isNull()) << "frozen screen released";
}

TEST_F(Form1Capture, ACancelledRegionLeavesTheEditorAloneAndTheFrameShownAgain) {
    m_form.m_zhilfe->trigger(); // capture help on
    ASSERT_TRUE(m_form.m_zhilfe->isChecked());
    pressInSelectionWhenShown(Qt::Key_Escape);
    m_form.mnuCapture_Click();

    EXPECT_FALSE(snap::RegionConfirmed);
    EXPECT_FALSE(snap::EditorShown);
    EXPECT_FALSE(m_form.formCap()->isVisible());
    EXPECT_FALSE(m_form.isVisible()) << "a cancelled tray capture shows nothing";
    // After the cancel, the frame is visible inside picImage again and can be used.
    EXPECT_TRUE(m_form.Imgh->isVisibleTo(m_form.picImage));
    EXPECT_TRUE(m_form.Imgh->isEnabled());
}

TEST_F(Form1Capture, CapturingStillWorksAfterTheSelectionWindowGaveBackItsSurface) {
    frmFullScr::instance().setFramePosition(5, 6);
    pressInSelectionWhenShown(Qt::Key_Return);
    m_form.m_cap_Click();
    ASSERT_TRUE(snap::RegionConfirmed);

    // releaseSurface destroys the selection window's native window, as WA_WState_Created shows.
    // The next capture must create it again and still grab at the new position (9,3).
    frmFullScr::instance().releaseSurface();
    EXPECT_FALSE(frmFullScr::instance().testAttribute(Qt::WA_WState_Created));
    frmFullScr::instance().setFramePosition(9, 3);
    pressInSelectionWhenShown(Qt::Key_Return);
    m_form.m_cap_Click();
    ASSERT_TRUE(snap::RegionConfirmed);
    EXPECT_EQ(m_form.formCap()->picS->picture().convertToFormat(QImage::Format_RGB32),
              m_desktop.copy(9, 3, 128, 128));
}

TEST_F(Form1Capture, AScreenThatCannotBeReadIsReportedInsteadOfSelectingBlack) {
    m_form.m_zhilfe->trigger(); // capture help on
    // An empty image stands for a screen that gives no pixels. The handler records each message
    // box request and answers OK without any dialog appearing.
    platform::setScreenGrabber(platform::createImageScreenGrabber(QImage()));
    std::vector<platform::MessageBoxRequest> shown;
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest &request) {
        shown.push_back(request);
        return int(platform::vbOK);
    });
    SelectionShownGuard guard;
    // Setting the flag first proves that the failed capture clears it, not just leaves it unset.
    snap::RegionConfirmed = true; // as left by an earlier capture
    m_form.mnuCapture_Click();
    // The handler is removed before shown goes out of scope, because the lambda holds a reference
    // to that local vector.
    platform::setMessageBoxHandler({});

    EXPECT_FALSE(guard.shown());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Der Bildschirm konnte nicht gelesen werden."));
    EXPECT_FALSE(snap::RegionConfirmed);
    EXPECT_FALSE(snap::EditorShown);
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_TRUE(m_form.Imgh->isVisibleTo(m_form.picImage));
}

// Sizes beyond 1 ... 65535 count as absent; a size larger than the desktop is captured
// at the desktop's size.
TEST(Form1CaptureSize, StoredSizesOutOfRangeGive128AndLargerThanTheDesktopGiveTheDesktop) {
    // The desktop size is the primary screen's virtual geometry. Sizes larger than it are captured
    // at this size.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    const struct Case {
        const char *stored;
        int expected; // 0: the desktop's size
    } cases[] = {
        {"0", 128},           {"-5", 128},  {"65536", 128}, {"2147483647", 128},
        {"-2147483648", 128}, {"65535", 0}, {"1", 1},       {"176", 176},
    };
    // A failed ASSERT ends its case, not the table.
    for (const Case &c : cases)
        [&] {
            SCOPED_TRACE(c.stored);
            TemporaryConfigHome config;
            // Both width and height get the same stored text, so each case gives a square frame.
            // For example, "176" gives a 176 by 176 frame and capture.
            for (const char *name : {"Breite", "Höhe"})
                snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                                     QString::fromUtf8(name), QString::fromUtf8(c.stored));
            platform::setScreenGrabber(platform::createImageScreenGrabber(stripedDesktop()));
            Form1 form;
            form.Form_Load();
            const QSize size = c.expected ? QSize(c.expected, c.expected) : desktop;
            // "65535" is in range, so the frame takes 65535 by 65535. The capture below is still
            // clipped to the desktop's size, while "65536" is out of range and falls back to 128.
            EXPECT_EQ(form.Imgh->size(), c.expected ? size : QSize(65535, 65535));

            frmFullScr::instance().setFramePosition(0, 0);
            pressInSelectionWhenShown(Qt::Key_Return);
            form.m_cap_Click();
            ASSERT_TRUE(snap::RegionConfirmed);
            // The global selection size, the editor's picture and its caption must all agree with
            // the size captured.
            EXPECT_EQ(QSize(snap::SelWidth, snap::SelHeight), size);
            EXPECT_EQ(form.formCap()->picS->picture().size(), size);
            EXPECT_EQ(
                form.formCap()->windowTitle(),
                QStringLiteral("Capturebild %1 * %2 px").arg(size.width()).arg(size.height()));
        }();
}
