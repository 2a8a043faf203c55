/*
 * Exercises the main window's tray behaviour, its help and about entries, and a capture request
 * made while a dialog is open. SetUp loads the form once per test after resetting
 * snap::EditorShown and routing URL opening into m_opened. Any attempt to open help in a browser
 * is therefore recorded rather than performed. TrayState bundles the window's visibility with the
 * visibility of the main menu in the bar and of the show and hide entries, and tests compare it
 * after each command. Modal dialogs are handled by a zero-delay timer that runs inside the
 * dialog's own event loop and closes it.
 */
#include "Form1.h"
#include "FormCap.h"
#include "FormHelpers.h"
#include "HelpWindow.h"
#include "ScreenGrabber.h"
#include "Shell.h"
#include "TemporaryConfigHome.h"
#include "frmAbout.h"
#include "snap.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Form1Tray : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        // EditorShown is shared static state; resetting it here and in TearDown keeps one test's
        // editor state out of the next.
        snap::EditorShown = false;
        platform::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        m_form.Form_Load();
    }
    void TearDown() override {
        // The opener captures this, so it is removed before the fixture is destroyed.
        platform::setUrlOpener({});
        snap::EditorShown = false;
    }

    struct TrayState {
        bool window, menuInBar, show, hide;
        bool operator==(const TrayState &) const = default;
    };
    TrayState state() const {
        return {m_form.isVisible(), m_form.mnuMain->menuAction()->isVisible(),
                m_form.mnuShow->isVisible(), m_form.mnuHide->isVisible()};
    }
    // Emits the tray signal directly, so no real tray is needed to reach the handler.
    void doubleClickIcon() { emit m_form.trayIcon()->activated(QSystemTrayIcon::DoubleClick); }

    QString writeHelpFile() {
        // Places the help file under the temporary config home, where the form finds it in these
        // tests.
        const QString help = m_config.path() + QStringLiteral("/quilma/help/quilma.htm");
        QDir().mkpath(QFileInfo(help).path());
        QFile file(help);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><p>Hilfe</p></body></html>");
        return help;
    }
    HelpWindow *helpWindow() const { return m_form.findChild<HelpWindow *>(); }
    // The help is shown in the program's own window, and no browser is asked.
    void expectHelpShown(const QString &file) {
        HelpWindow *window = helpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Quilma-Hilfe"));
        EXPECT_EQ(window->txtHelp->source(), QUrl::fromLocalFile(file));
        EXPECT_TRUE(window->txtHelp->toPlainText().contains(QStringLiteral("Hilfe")));
        EXPECT_TRUE(m_opened.isEmpty());
    }

    TemporaryConfigHome m_config;
    // Declared after m_config, so the form is destroyed before the settings home.
    Form1 m_form;
    QList<QUrl> m_opened;
};

} // namespace

TEST_F(Form1Tray, TheStateTableHoldsAfterEachTrayCommand) {
    using S = TrayState;
    auto expect = [this](S wanted, const char *after) {
        const S now = state();
        EXPECT_TRUE(now == wanted)
            << after << ": window " << now.window << ", menu in bar " << now.menuInBar << ", show "
            << now.show << ", hide " << now.hide;
    };
    expect({false, true, true, false}, "start-up");
    m_form.mnuShow->trigger();
    expect({true, false, false, true}, "Programm öffnen");
    m_form.mnuHide->trigger();
    expect({false, true, true, false}, "Programm verkleinern");
    doubleClickIcon();
    // A double click shows the window but leaves show offered and hide withheld, unlike the show
    // entry.
    expect({true, false, true, false}, "a double click leaves the entries");
    emit m_form.trayIcon()->activated(QSystemTrayIcon::Context);
    emit m_form.trayIcon()->activated(QSystemTrayIcon::Trigger);
    expect({true, false, true, false}, "other activations do nothing");
    m_form.mnuShow->trigger();
    expect({true, false, false, true}, "Programm öffnen after a double click");
}

TEST_F(Form1Tray, ShowingCentresTheWindowHorizontallyAndKeepsItsTop) {
    m_form.mnuShow->trigger();
    m_form.move(3, 57);
    // A short wait lets the move settle before the top is read.
    QTest::qWait(20);
    const int top = m_form.frameGeometry().top();
    m_form.mnuHide->trigger();
    m_form.mnuShow->trigger();
    const QRect screen = m_form.screen()->geometry();
    const QRect frame = m_form.frameGeometry();
    // Uses integer halves: the frame's left edge is the screen centre minus half the frame width.
    // The top stays where it was before hiding.
    EXPECT_EQ(frame.left(), screen.x() + screen.width() / 2 - frame.width() / 2);
    EXPECT_EQ(frame.top(), top);

    // A double click shows the window where it was.
    m_form.mnuHide->trigger();
    m_form.move(11, 57);
    doubleClickIcon();
    EXPECT_EQ(m_form.pos(), QPoint(11, 57));
}

TEST_F(Form1Tray, TheEditorComesWithTheWindowOnceItHasAPictureAndStaysWhenMinimised) {
    FormCap &editor = *m_form.formCap();
    m_form.mnuShow->trigger();
    EXPECT_FALSE(editor.isVisible()) << "no capture yet";
    m_form.mnuHide->trigger();

    // Set as if a capture had been made, so showing the window now brings the editor along.
    snap::EditorShown = true;
    m_form.mnuShow->trigger();
    EXPECT_TRUE(editor.isVisible());
    m_form.mnuHide->trigger();
    EXPECT_FALSE(editor.isVisible()) << "a normal editor hides with the window";

    m_form.mnuShow->trigger();
    editor.showMinimized();
    m_form.mnuHide->trigger();
    EXPECT_TRUE(editor.isVisible()) << "a minimised editor is left alone";
    EXPECT_TRUE(editor.isMinimized());
}

TEST_F(Form1Tray, TheHelpMenuOpensTheHelpAtItsTopicAndTheAboutBox) {
    EXPECT_TRUE(m_form.mnuInfo->isEnabled());

    // No help file anywhere: nothing happens, no message.
    m_form.m_hilfe->trigger();
    // Without a help file the menu does nothing and creates no window.
    EXPECT_EQ(helpWindow(), nullptr);

    const QString help = writeHelpFile();
    m_form.m_hilfe->trigger();
    expectHelpShown(help);
    // Asked again, the same window comes forward.
    m_form.m_hilfe->trigger();
    EXPECT_EQ(m_form.findChildren<HelpWindow *>().size(), 1);

    for (QAction *info : {m_form.m_info, m_form.mnuInfo}) {
        QString title;
        // Fires inside the about box's modal loop, reads its title and closes it so that trigger
        // returns.
        QTimer::singleShot(0, [&title] {
            if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                box->close();
            }
        });
        const ModalWatchdog watchdog;
        info->trigger();
        EXPECT_EQ(title, QStringLiteral("Info zu Quilma")) << info->text().toStdString();
    }
}

namespace {

// The striped desktop, counting how often it is read.
class CountingGrabber : public platform::ScreenGrabber {
public:
    explicit CountingGrabber(int &grabs)
        : m_grabs(grabs), m_desktop(platform::createImageScreenGrabber(stripedDesktop())) {}
    QString name() const override { return m_desktop->name(); }
    QRect desktopRect() override { return m_desktop->desktopRect(); }
    QImage grab(const QRect &rect) override {
        // Only grab is counted; the other calls pass through uncounted.
        ++m_grabs;
        return m_desktop->grab(rect);
    }
    std::optional<QPoint> windowFrameOrigin(quintptr window) override {
        return m_desktop->windowFrameOrigin(window);
    }

private:
    int &m_grabs;
    std::unique_ptr<platform::ScreenGrabber> m_desktop;
};

} // namespace

TEST_F(Form1Tray, ACaptureAskedForWhileADialogIsOpenIsLeftOut) {
    int grabs = 0;
    platform::setScreenGrabber(std::make_unique<CountingGrabber>(grabs));
    bool selectionShown = false;
    bool asked = false;
    // Runs once the about box's modal loop is going, so the capture is asked for while that box is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // Had the capture run, its selection would be noted and left here instead of blocking.
        QTimer watch;
        // Polls every 10 ms. If the full-screen selection ever appears, it is flagged and
        // dismissed with Escape so the test does not hang.
        QObject::connect(&watch, &QTimer::timeout, [&selectionShown] {
            if (frmFullScr::instance().isVisible()) {
                selectionShown = true;
                QTest::keyClick(&frmFullScr::instance(), Qt::Key_Escape);
            }
        });
        watch.start(10);
        m_form.captureRequested();
        asked = true;
        // Closing the box ends the modal loop that m_info->trigger() is still running.
        if (box)
            box->close();
    });
    const ModalWatchdog watchdog;
    m_form.m_info->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(grabs, 0) << "the screen was read for a capture";
    EXPECT_FALSE(selectionShown);
    EXPECT_FALSE(frmFullScr::instance().isVisible());
    // The counting grabber refers to the local grabs, so it is replaced with a plain one before
    // grabs goes out of scope.
    platform::setScreenGrabber(platform::createImageScreenGrabber(stripedDesktop()));
}

TEST_F(Form1Tray, TheEditorsHelpAndInfoOpenTheSameHelpAndAboutBox) {
    const QString help = writeHelpFile();
    // The editor's help entry must show the same help window as the main menu's entry.
    m_form.formCap()->m_hilfe->trigger();
    expectHelpShown(help);

    QString title;
    QTimer::singleShot(0, [&title] {
        if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->close();
        }
    });
    const ModalWatchdog watchdog;
    m_form.formCap()->m_info->trigger();
    EXPECT_EQ(title, QStringLiteral("Info zu Quilma"));
}
