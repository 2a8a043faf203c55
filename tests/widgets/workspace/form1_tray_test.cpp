#include "Form1.h"
#include "FormCap.h"
#include "HelpWindow.h"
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
        snap::EditorShown = false;
        platform::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        m_form.Form_Load();
    }
    void TearDown() override {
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
    void doubleClickIcon() { emit m_form.trayIcon()->activated(QSystemTrayIcon::DoubleClick); }

    QString writeHelpFile() {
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
    QTest::qWait(20);
    const int top = m_form.frameGeometry().top();
    m_form.mnuHide->trigger();
    m_form.mnuShow->trigger();
    const QRect screen = m_form.screen()->geometry();
    const QRect frame = m_form.frameGeometry();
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
    EXPECT_EQ(m_form.mh_hilfe->title(), QStringLiteral("&?"));
    EXPECT_EQ(m_form.m_hilfe->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(m_form.m_hilfe->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(m_form.m_info->text(), QStringLiteral("&Info"));
    EXPECT_TRUE(m_form.mnuInfo->isEnabled());

    // No help file anywhere: nothing happens, no message.
    m_form.m_hilfe->trigger();
    EXPECT_EQ(helpWindow(), nullptr);

    const QString help = writeHelpFile();
    m_form.m_hilfe->trigger();
    expectHelpShown(help);
    // Asked again, the same window comes forward.
    m_form.m_hilfe->trigger();
    EXPECT_EQ(m_form.findChildren<HelpWindow *>().size(), 1);

    for (QAction *info : {m_form.m_info, m_form.mnuInfo}) {
        QString title;
        QTimer::singleShot(0, [&title] {
            if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                box->close();
            }
        });
        info->trigger();
        EXPECT_EQ(title, QStringLiteral("Info zu Quilma")) << info->text().toStdString();
    }
}

TEST_F(Form1Tray, ACaptureAskedForWhileADialogIsOpenIsLeftOut) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        m_form.captureRequested(); // would block in the selection window if it ran
        asked = true;
        if (box)
            box->close();
    });
    m_form.m_info->trigger();
    EXPECT_TRUE(asked);
}

TEST_F(Form1Tray, TheEditorsHelpAndInfoOpenTheSameHelpAndAboutBox) {
    const QString help = writeHelpFile();
    m_form.formCap()->m_hilfe->trigger();
    expectHelpShown(help);

    QString title;
    QTimer::singleShot(0, [&title] {
        if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->close();
        }
    });
    m_form.formCap()->m_info->trigger();
    EXPECT_EQ(title, QStringLiteral("Info zu Quilma"));
}
