/*
 * Checks what Form_Load does to a fresh main window with empty or preset settings: the capture
 * frame and its four corner handles, the capture size, the tray entries and the editor window.
 * Settings are written with snap::WriteRegString into a temporary config home. filesInConfig lists
 * every file there, to prove that start-up and quitting write nothing.
 */
#include "CD_File.h"
#include "Form1.h"
#include "FormCap.h"
#include "PictureBox.h"
#include "TemporaryConfigHome.h"
#include "snap.h"

#include <QAction>
#include <QDirIterator>
#include <QFrame>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Form1Startup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_config.isValid()); }

    // Walks the settings folder recursively, hidden files included, so a file written anywhere
    // under it shows up.
    QStringList filesInConfig() const {
        QStringList files;
        QDirIterator it(m_config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    void write(const char *name, const char *value) {
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, QString::fromUtf8(name),
                             QString::fromUtf8(value));
    }

    TemporaryConfigHome m_config;
};

} // namespace

TEST_F(Form1Startup, WithAnEmptyStoreTheFrameIsHidden128By128AndNothingIsWritten) {
    // Reset first, because CancelError is static and may still be set from an earlier test.
    CD_File::CancelError = false;
    Form1 form;
    form.Form_Load();
    EXPECT_TRUE(CD_File::CancelError) << "a cancelled file dialog raises an error";
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Imgh->size(), QSize(128, 128));
    EXPECT_FALSE(form.Imgh->isVisibleTo(form.picImage));
    EXPECT_FALSE(form.Imgh->isEnabled());
    for (PictureBox *node : form.Node)
        EXPECT_FALSE(node->isVisibleTo(form.picImage));
    EXPECT_FALSE(form.m_zhilfe->isChecked());
    // The shared capture size follows the 128-pixel default frame.
    EXPECT_EQ(snap::CaptureWidth, 128);
    EXPECT_EQ(snap::CaptureHeight, 128);
    EXPECT_TRUE(filesInConfig().isEmpty()) << filesInConfig().join(", ").toStdString();
    // Tray state: "Programm öffnen" offered, "Programm verkleinern" not.
    EXPECT_TRUE(form.mnuShow->isVisible());
    EXPECT_FALSE(form.mnuHide->isVisible());
    ASSERT_NE(form.formCap(), nullptr);
    EXPECT_FALSE(form.formCap()->isVisible());
}

TEST_F(Form1Startup, CaptureHelpOnShowsTheFrameWithAHandleCentredOnEachCorner) {
    write("CHilfe", "-1");
    // The width is stored with spaces around it and must still give 176.
    write("Breite", " 176 ");
    write("Höhe", "208");
    Form1 form;
    form.Form_Load();
    EXPECT_TRUE(form.m_zhilfe->isChecked());
    EXPECT_TRUE(form.Imgh->isVisibleTo(form.picImage));
    EXPECT_TRUE(form.Imgh->isEnabled());
    const QRect frame = form.Imgh->geometry();
    EXPECT_EQ(frame.size(), QSize(176, 208));
    // Corners use x + 176 rather than right(), which QRect puts one pixel inside. Each 10 × 10
    // handle starts 5 pixels up and left of its corner.
    const QPoint corners[] = {frame.topLeft(), QPoint(frame.x() + 176, frame.y()),
                              QPoint(frame.x() + 176, frame.y() + 208),
                              QPoint(frame.x(), frame.y() + 208)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(form.Node[i]->isVisibleTo(form.picImage));
        EXPECT_EQ(form.Node[i]->geometry(), QRect(corners[i] - QPoint(5, 5), QSize(10, 10))) << i;
    }
}

TEST_F(Form1Startup, ClosingRemovesTheTrayIconAndEndsTheProgram) {
    Form1 form;
    form.Form_Load();
    QSignalSpy ended(&form, &Form1::unloaded);
    // Quit must emit unloaded exactly once.
    form.mnuExit->trigger();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form.trayIcon()->isVisible());
    EXPECT_TRUE(filesInConfig().isEmpty());
}

TEST_F(Form1Startup, ShowAndHideSwitchTheTrayEntriesAndTheEditorFollowsTheWindow) {
    Form1 form;
    form.Form_Load();
    form.mnuShow->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.mnuShow->isVisible());
    EXPECT_TRUE(form.mnuHide->isVisible());

    form.move(40, 30);
    const auto docked = [&form] {
        const QRect frame = form.frameGeometry();
        // right() is the frame's last pixel, so the editor docks one pixel further right, at the
        // same top.
        return QPoint(frame.right() + 1, frame.top());
    };
    // The editor follows on a 50 ms watch, later on a busy machine; the check below says where.
    (void)QTest::qWaitFor([&] { return form.formCap()->frameGeometry().topLeft() == docked(); },
                          5000);
    EXPECT_EQ(form.formCap()->frameGeometry().topLeft(), docked());

    form.mnuHide->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.mnuShow->isVisible());
    EXPECT_FALSE(form.mnuHide->isVisible());
}

TEST_F(Form1Startup, WithoutATrayTheMainWindowIsShownAfterAMoment) {
    // Guards the premise of this test; with a tray available the window would stay hidden.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // none on the offscreen platform
    Form1 form;
    form.Form_Load();
    EXPECT_FALSE(form.isVisible());
    // Allows one second beyond the grace period before giving up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isVisible(); }, Form1::NoTrayGraceMs + 1000));
    EXPECT_TRUE(form.mnuHide->isVisible());
}
