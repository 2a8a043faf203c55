/*
 * Tests the commands of Form1's workspace window. These cover its menu bar, the size dialog,
 * pressing on the frame and its handles, minimise-and-capture, whole-screen capture, screens that
 * give no pixels, the webcam preview, ending the program, and which editor commands a capture
 * enables. The fixture installs a striped-desktop grabber and a message-box handler that stores
 * each request in messages and answers OK, then loads the form. TearDown removes the handler and
 * the grabber. store and stored read and write values under the settings key inside the temporary
 * configuration home.
 */
#include "../common/MenuTable.h"
#include "FormCap.h"
#include "FormHelpers.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "PictureBox.h"
#include "PrintQString.h"
#include "ScreenGrabber.h"
#include "TemporaryConfigHome.h"
#include "Webcam.h"
#include "chameleonButton.h"
#include "frmSize.h"
#include "snap.h"

#include "Form1.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// A screen that is there but gives no pixels, as a portal does that refuses, or whose
// answer the user stopped waiting for (`givenUp`).
class Unreadable final : public platform::ScreenGrabber {
public:
    // Unreadable reports a 640 by 480 desktop but returns an empty image from every grab.
    // wasGivenUp tells the case the user abandoned apart from a plain failure.
    explicit Unreadable(bool givenUp) : m_givenUp(givenUp) {}
    QString name() const override { return QStringLiteral("unreadable"); }
    QRect desktopRect() override { return QRect(0, 0, 640, 480); }
    QImage grab(const QRect &) override { return {}; }
    std::optional<QPoint> windowFrameOrigin(quintptr) override { return QPoint(); }
    bool wasGivenUp() const override { return m_givenUp; }

private:
    bool m_givenUp;
};

class Form1Commands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        snap::EditorShown = false;
        platform::setScreenGrabber(platform::createImageScreenGrabber(m_desktop));
        // The handler captures this. TearDown removes it before the fixture's members are
        // destroyed.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            messages.push_back(r);
            return int(platform::vbOK);
        });
        m_form.Form_Load();
    }
    void TearDown() override {
        platform::setMessageBoxHandler({});
        // Clearing the grabber means an Unreadable or image grabber installed here cannot carry
        // over into a later test.
        platform::setScreenGrabber(nullptr);
    }
    void store(const char *name, const QString &value) {
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, QString::fromUtf8(name),
                             value);
    }
    QString stored(const char *name) const {
        return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                                   QString::fromUtf8(name));
    }

    TemporaryConfigHome m_config;
    QImage m_desktop = stripedDesktop();
    std::vector<platform::MessageBoxRequest> messages;
    Form1 m_form;
};

} // namespace

TEST_F(Form1Commands, TheMenuBarHasTheMenusItemsSeparatorsAndShortcutsOfTheWorkspace) {
    m_form.mnuShow_Click();
    const auto expected = expectedMenus(QStringLiteral("Form1"));
    // Four menus are expected for Form1. An empty table means the menu description was not read,
    // so the comparison would prove nothing.
    ASSERT_EQ(expected.size(), 4u) << "menus.txt not read";
    EXPECT_EQ(shownMenus(*m_form.menuBar()), expected);
}

TEST_F(Form1Commands, TheSizeDialogsOkResizesTheFrameAndMovesItsHandles) {
    // Writes one phone profile, "Modell A 96*160 px" with a CRLF line end, where the size dialog's
    // combo box reads it. Index 1 selects it below.
    QDir(m_config.path()).mkpath(QStringLiteral("quilma"));
    QFile profiles(m_config.path() + QStringLiteral("/quilma/Handy.def"));
    ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
    profiles.write("Modell A 96*160 px\r\n");
    profiles.close();
    m_form.Imgh->move(20, 30);

    whenDialogShown([](QWidget *dialog) {
        auto *size = qobject_cast<frmSize *>(dialog);
        ASSERT_NE(size, nullptr);
        size->cboHandy->setCurrentIndex(1);
        QTest::mouseClick(size->btnOK, Qt::LeftButton);
    });
    m_form.m_groesse_Click();

    EXPECT_EQ(snap::CaptureWidth, 96);
    EXPECT_EQ(snap::CaptureHeight, 160);
    EXPECT_EQ(m_form.Imgh->geometry(), QRect(20, 30, 96, 160));
    // With the frame at (20,30) and 96 by 160, the right edge is 20+96=116 and the bottom is
    // 30+160=190. Each handle sits 5 px up and left of its corner, in the order top-left,
    // top-right, bottom-right, bottom-left; for example, Node[1] is at (111,25).
    const QPoint corners[] = {{20, 30}, {116, 30}, {116, 190}, {20, 190}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_form.Node[i]->pos(), corners[i] - QPoint(5, 5)) << i;
    EXPECT_EQ(stored("Breite"), QStringLiteral("96"));
    EXPECT_EQ(stored("Höhe"), QStringLiteral("160"));
    EXPECT_EQ(stored("Handy"), QStringLiteral("Modell A 96*160 px"));

    // Changes made in the dialog before "Abbrechen" must be thrown away. The size and the stored
    // profile stay as the OK above left them.
    whenDialogShown([](QWidget *dialog) {
        auto *size = qobject_cast<frmSize *>(dialog);
        ASSERT_NE(size, nullptr);
        size->cboHandy->setCurrentIndex(0);
        size->Slider1->setValue(50);
        QTest::mouseClick(size->btnAbbruch, Qt::LeftButton);
    });
    m_form.m_groesse_Click();
    EXPECT_EQ(snap::CaptureWidth, 96);
    EXPECT_EQ(m_form.Imgh->size(), QSize(96, 160));
    EXPECT_EQ(stored("Handy"), QStringLiteral("Modell A 96*160 px"));
}

TEST_F(Form1Commands, APressOnAHandleDoesNotStartADrag) {
    m_form.m_zhilfe->trigger(); // capture help on: frame and handles shown
    m_form.mnuShow_Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    const QPoint start = m_form.Imgh->pos();
    // In each handle the point nearest the frame's middle, which lies over the frame.
    const QPoint inner[] = {{7, 7}, {2, 7}, {2, 2}, {7, 2}};
    for (int i = 0; i < 4; ++i) {
        PictureBox *node = m_form.Node[i];
        // Node[0] sits at the corner minus (5,5), so its point (7,7) lands at the corner plus
        // (2,2), inside the frame. The assertion proves the handle overlaps the frame there.
        ASSERT_TRUE(m_form.Imgh->geometry().contains(node->mapTo(m_form.picImage, inner[i])));
        // Through the window, so that the press goes where the window system would send it.
        const QPoint at = node->mapTo(&m_form, inner[i]);
        QTest::mousePress(m_form.windowHandle(), Qt::LeftButton, {}, at);
        // Even where a handle covers the frame, pressing on the handle must not start dragging the
        // frame.
        EXPECT_FALSE(m_form.Dragging) << i;
        QTest::mouseRelease(m_form.windowHandle(), Qt::LeftButton, {}, at);
    }
    // A press on the frame itself still drags it.
    const QPoint onFrame = m_form.Imgh->mapTo(&m_form, QPoint(20, 20));
    QTest::mousePress(m_form.windowHandle(), Qt::LeftButton, {}, onFrame);
    EXPECT_TRUE(m_form.Dragging);
    QTest::mouseRelease(m_form.windowHandle(), Qt::LeftButton, {}, onFrame);
    // Press and release happen at the same point with no move in between, so the frame must not
    // have moved.
    EXPECT_EQ(m_form.Imgh->pos(), start);
}

TEST_F(Form1Commands, MinimiseAndCaptureGivesTheEditorTheRegionAndRestoresTheWindow) {
    m_form.mnuShow_Click();
    frmFullScr::instance().setFramePosition(30, 40);
    pressInSelectionWhenShown(Qt::Key_Return);
    m_form.m_vcap_Click();

    ASSERT_TRUE(snap::RegionConfirmed);
    // The window is back to its normal state and the mouse pointer back to default after the
    // capture ends.
    EXPECT_EQ(m_form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(m_form.formCap()->windowTitle(), QStringLiteral("Capturebild 128 * 128 px"));
    EXPECT_EQ(m_form.formCap()->picS->picture().convertToFormat(QImage::Format_RGB32),
              m_desktop.copy(30, 40, 128, 128));
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}

TEST_F(Form1Commands, MinimiseAndCaptureCancelledLeavesTheEditorAlone) {
    m_form.mnuShow_Click();
    pressInSelectionWhenShown(Qt::Key_Escape);
    m_form.m_vcap_Click();

    EXPECT_FALSE(snap::RegionConfirmed);
    EXPECT_FALSE(snap::EditorShown);
    EXPECT_FALSE(m_form.formCap()->isVisible());
    EXPECT_EQ(m_form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}

TEST_F(Form1Commands, TheWholeScreenBecomesTheWorkspacePictureAt100Percent) {
    m_form.Slider1->setEnabled(true);
    m_form.Slider1->setValue(150);
    m_form.m_gesCap_Click();

    // Whatever zoom the slider was at, 150 here, a whole-screen capture resets it to 100 percent.
    EXPECT_EQ(m_form.Slider1->value(), 100);
    EXPECT_EQ(m_form.picsav->picture().convertToFormat(QImage::Format_RGB32), m_desktop);
    EXPECT_EQ(
        m_form.Label1->text(),
        QStringLiteral("100 %  %1 px * %2 px ").arg(m_desktop.width()).arg(m_desktop.height()));
    EXPECT_EQ(m_form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Form1Commands, AWholeScreenThatCannotBeReadIsReportedAndNothingIsPasted) {
    platform::setScreenGrabber(std::make_unique<Unreadable>(false));
    m_form.m_gesCap_Click();

    ASSERT_EQ(messages.size(), 1u);
    // Only the end of the text is fixed; the check allows whatever comes before it.
    EXPECT_TRUE(
        messages[0].text.endsWith(QStringLiteral("Der Bildschirm konnte nicht gelesen werden.")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(m_form.picsav->picture().isNull());
    // With no picture pasted, the zoom slider stays disabled.
    EXPECT_FALSE(m_form.Slider1->isEnabled());
    EXPECT_EQ(m_form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}

// The user stopped waiting for a slow portal: the captures end without a message and with
// no picture.
TEST_F(Form1Commands, ACaptureTheUserGaveUpEndsQuietly) {
    platform::setScreenGrabber(std::make_unique<Unreadable>(true));
    m_form.m_gesCap_Click();
    EXPECT_TRUE(m_form.picsav->picture().isNull());
    EXPECT_FALSE(m_form.Slider1->isEnabled());

    m_form.mnuShow_Click();
    // A given-up screen also ends minimise-and-capture before any selection appears.
    m_form.m_vcap_Click();
    EXPECT_FALSE(frmFullScr::instance().isVisible());
    EXPECT_FALSE(snap::RegionConfirmed);
    EXPECT_FALSE(m_form.formCap()->isVisible());

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(m_form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}

TEST_F(Form1Commands, TheWebcamPreviewShowsFramesAndStopTakesTheLastOneAsThePicture) {
    // The stored webcam source produces red 160 by 120 frames.
    store("Webcam", QStringLiteral("videotestsrc pattern=red ! video/x-raw,width=160,height=120"));
    // Clipboard text is set first to prove the preview leaves the clipboard alone; only Stop puts
    // a snapshot there.
    QGuiApplication::clipboard()->setText(QStringLiteral("meins"));
    EXPECT_TRUE(m_form.cmdStop->isHidden());
    EXPECT_FALSE(m_form.cmdStop->Enabled()) << "stored disabled";

    m_form.cmdStart_Click();
    // The message after << is built only when the assertion fails, and that only happens when
    // messages is non-empty, so messages[0] exists then.
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_FALSE(m_form.cmdStart->isEnabled());
    EXPECT_TRUE(m_form.cmdStop->isVisibleTo(&m_form));
    EXPECT_TRUE(m_form.cmdStop->isEnabled());
    EXPECT_TRUE(m_form.tmrMain->isActive());
    // Frames arrive through the event loop, so the test waits up to five seconds for the first
    // frame to reach picImage.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_form.picImage->picture().isNull(); }, 5000));
    EXPECT_EQ(m_form.picImage->picture().size(), QSize(160, 120));
    EXPECT_EQ(m_form.picImage->picture().pixel(80, 60), qRgb(255, 0, 0));
    EXPECT_TRUE(m_form.picsav->picture().isNull()) << "the preview leaves picsav alone";
    EXPECT_EQ(m_form.Label1->text(), QStringLiteral("100 %"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("meins"));

    QTest::mouseClick(m_form.cmdStop, Qt::LeftButton);
    EXPECT_TRUE(m_form.cmdStart->isEnabled());
    EXPECT_TRUE(m_form.cmdStop->isHidden());
    EXPECT_FALSE(m_form.tmrMain->isActive());
    EXPECT_FALSE(m_form.webcam()->isRunning());
    // Stop keeps the last preview frame as picsav, shows its 160 by 120 size in the label and puts
    // an image on the clipboard.
    EXPECT_EQ(m_form.picsav->picture().pixel(80, 60), qRgb(255, 0, 0));
    EXPECT_EQ(m_form.Label1->text(), QStringLiteral("100 %  160 px * 120 px "));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage()) << "the snapshot's way";
}

TEST_F(Form1Commands, WithoutACameraThePreviewDoesNotStartAndTheProgramSaysSo) {
    // The device does not exist, so starting must fail. The message names the device in its
    // details, and the start and stop buttons are left as before.
    store("Webcam", QStringLiteral("v4l2src device=/dev/quilma-keine-kamera"));
    m_form.cmdStart_Click();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Keine Kamera gefunden."));
    EXPECT_TRUE(messages[0].details.contains(QStringLiteral("quilma-keine-kamera")))
        << messages[0].details.toStdString();
    EXPECT_EQ(messages[0].style, platform::vbExclamation);
    EXPECT_TRUE(m_form.cmdStart->isEnabled());
    EXPECT_TRUE(m_form.cmdStop->isHidden());
    EXPECT_FALSE(m_form.tmrMain->isActive());
    EXPECT_FALSE(m_form.webcam()->isRunning());
}

TEST_F(Form1Commands, EndingTheProgramStopsARunningPreview) {
    // A live test source keeps the preview running until something stops it.
    store("Webcam", QStringLiteral("videotestsrc is-live=true"));
    m_form.cmdStart_Click();
    ASSERT_TRUE(m_form.webcam() && m_form.webcam()->isRunning());
    m_form.m_ende_Click();
    EXPECT_FALSE(m_form.tmrMain->isActive());
    // Ending the program stops the timer and drops the webcam entirely.
    EXPECT_EQ(m_form.webcam(), nullptr);
}

TEST_F(Form1Commands, OnlyAConfirmedCaptureEnablesTheEditorsSaveUploadAndCopy) {
    FormCap &editor = *m_form.formCap();
    // Returns the enabled state of the editor's save, upload and copy commands, in that order.
    auto enabled = [&] {
        return std::vector<bool>{editor.m_speichern->isEnabled(), editor.m_wap->isEnabled(),
                                 editor.m_copy->isEnabled()};
    };
    pressInSelectionWhenShown(Qt::Key_Escape);
    m_form.m_cap_Click();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false})) << "cancelled";

    pressInSelectionWhenShown(Qt::Key_Return);
    m_form.m_cap_Click();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true})) << "confirmed";

    pressInSelectionWhenShown(Qt::Key_Escape);
    m_form.m_vcap_Click();
    // A cancelled capture after a confirmed one does not disable them again.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true})) << "they stay enabled";
}
