/*
 * Drives HelpWindow::showTopic against two small help pages written into a temporary config home
 * under quilma/help. SetUp replaces the platform's URL opener and message box handler with
 * recorders, so each test sees which links went to the desktop and which messages were shown;
 * TearDown clears both handlers again. page() builds the source URL the window's text browser is
 * expected to hold, adding a fragment only when one is given.
 */
#include "HelpWindow.h"
#include "MessageBox.h"
#include "Shell.h"
#include "TemporaryConfigHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        m_folder = m_config.path() + QStringLiteral("/quilma/help");
        QDir().mkpath(m_folder);
        // The first page links to the second page's anchor teil and to its own anchor unten, the
        // targets the tests follow.
        writePage(QStringLiteral("quilma.htm"),
                  "<html><body><p>Seite eins</p><a href=\"zwei.htm#teil\">zwei</a>"
                  "<a href=\"#unten\">unten</a><p><a name=\"unten\">Ende</a></p></body></html>");
        writePage(QStringLiteral("zwei.htm"),
                  "<html><body><p><a name=\"teil\">Seite zwei</a></p></body></html>");
        // The opener returns m_desktopOpens, so a case can make handing a link to the desktop
        // fail.
        platform::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return m_desktopOpens;
        });
        // Answering vbOK at once keeps any message from blocking the test.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &request) {
            m_messages << request.text;
            return int(platform::vbOK);
        });
    }
    void TearDown() override {
        platform::setUrlOpener({});
        platform::setMessageBoxHandler({});
    }
    void writePage(const QString &name, const QByteArray &html) {
        QFile file(m_folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }
    QUrl page(const QString &name, const QString &fragment = {}) const {
        QUrl url = QUrl::fromLocalFile(m_folder + u'/' + name);
        if (!fragment.isEmpty())
            url.setFragment(fragment);
        return url;
    }

    TemporaryConfigHome m_config;
    QString m_folder;
    QWidget m_owner;
    QList<QUrl> m_opened;
    QStringList m_messages;
    bool m_desktopOpens = true;
};

} // namespace

TEST_F(HelpWindowTest, OpensAtTheTopicInItsOwnWindow) {
    HelpWindow *window = HelpWindow::showTopic(QStringLiteral("quilma.htm#unten"), &m_owner);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quilma-Hilfe"));
    EXPECT_EQ(window->txtHelp->source(),
              page(QStringLiteral("quilma.htm"), QStringLiteral("unten")));
    EXPECT_TRUE(window->txtHelp->toPlainText().contains(QStringLiteral("Seite eins")));
    // A second call with the same owner returns the window already open instead of a new one.
    EXPECT_EQ(HelpWindow::showTopic(QStringLiteral("quilma.htm"), &m_owner), window);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(HelpWindowTest, WithoutAHelpFileNothingIsShown) {
    // fehlt.htm is never written, so this topic has no help file.
    EXPECT_EQ(HelpWindow::showTopic(QStringLiteral("fehlt.htm"), &m_owner), nullptr);
    EXPECT_TRUE(m_owner.findChildren<HelpWindow *>().isEmpty());
    // A missing page produces no message either.
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(HelpWindowTest, ALinkChosenWithTheKeyboardOpensTheOtherPage) {
    HelpWindow *window = HelpWindow::showTopic(QStringLiteral("quilma.htm"), &m_owner);
    ASSERT_NE(window, nullptr);
    window->txtHelp->setFocus();
    // Tab moves focus to the first link in the page, zwei.htm#teil, and Return follows it.
    QTest::keyClick(window->txtHelp, Qt::Key_Tab);
    QTest::keyClick(window->txtHelp, Qt::Key_Return);
    EXPECT_EQ(window->txtHelp->source(), page(QStringLiteral("zwei.htm"), QStringLiteral("teil")));
    EXPECT_TRUE(window->txtHelp->toPlainText().contains(QStringLiteral("Seite zwei")));
}

// Where each kind of link goes: the help's pages stay in the window, outside web and mail
// addresses go to the desktop, anything else is refused with a message.
TEST_F(HelpWindowTest, EachLinkGoesWhereItBelongs) {
    struct Case {
        const char *link;
        bool desktopOpens;
        QString shownAfter; // page name and fragment as "name#fragment"
        bool toDesktop;
        const char *message; // part of the message shown, or none
    };
    const Case cases[] = {
        {"zwei.htm#teil", true, QStringLiteral("zwei.htm#teil"), false, nullptr},
        {"#unten", true, QStringLiteral("quilma.htm#unten"), false, nullptr},
        {"https://example.org/hilfe", true, QStringLiteral("quilma.htm"), true, nullptr},
        {"mailto:quilma@example.org", true, QStringLiteral("quilma.htm"), true, nullptr},
        {"https://example.org/hilfe", false, QStringLiteral("quilma.htm"), true,
         "konnte nicht geöffnet werden"},
        {"fehlt.htm", true, QStringLiteral("quilma.htm"), false, "wird nicht geöffnet"},
        {"file:///etc/hostname", true, QStringLiteral("quilma.htm"), false, "wird nicht geöffnet"},
        {"../../registry.reg", true, QStringLiteral("quilma.htm"), false, "wird nicht geöffnet"},
        {"ftp://example.org/", true, QStringLiteral("quilma.htm"), false, "wird nicht geöffnet"},
    };
    // An existing file two folders above the help folder, so the refusal of ../../registry.reg
    // cannot come from the file being absent.
    QFile(m_config.path() + QStringLiteral("/registry.reg")).open(QIODevice::WriteOnly);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        m_opened.clear();
        m_messages.clear();
        m_desktopOpens = c.desktopOpens;
        // Each case shows quilma.htm again in the reused window, so every link starts from the
        // first page and cases that stay put expect it unchanged.
        HelpWindow *window = HelpWindow::showTopic(QStringLiteral("quilma.htm"), &m_owner);
        ASSERT_NE(window, nullptr);
        // Emitting the browser's anchorClicked signal hands the window the link as a click would,
        // with no layout or mouse position needed.
        emit window->txtHelp->anchorClicked(QUrl(QString::fromUtf8(c.link)));

        // Worked: "quilma.htm#unten" splits into name and fragment; "quilma.htm" gives one part
        // and value(1) returns an empty string, so page() sets no fragment.
        const QStringList shown = c.shownAfter.split(u'#');
        EXPECT_EQ(window->txtHelp->source(), page(shown[0], shown.value(1)));
        EXPECT_EQ(m_opened.size(), c.toDesktop ? 1 : 0);
        // Guarded so a wrong count is reported by the check above instead of calling first() on an
        // empty list.
        if (c.toDesktop && !m_opened.isEmpty()) {
            EXPECT_EQ(m_opened.first(), QUrl(QString::fromUtf8(c.link)));
        }
        if (c.message) {
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_TRUE(m_messages.first().contains(QString::fromUtf8(c.message)))
                << m_messages.first().toStdString();
        } else {
            EXPECT_TRUE(m_messages.isEmpty());
        }
    }
}
