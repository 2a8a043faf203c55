/*
 * Drives a Hyperlink with mouse and focus events sent straight to it, then reads back the colour
 * its label shows. The tests cover its defaults, the switch between link, hover, active and
 * visited colours, that Click comes before the address opens, and which addresses are opened. They
 * also cover the design-mode guard on Clicked and a save and reload through PropertyBag. The
 * fixture replaces the platform's URL opener and message box handler with lambdas that append to
 * m_log, so raised events and side effects land in one ordered list. TearDown empties both hooks
 * again.
 */
#include "Hyperlink.h"
#include "MessageBox.h"
#include "PropertyBag.h"
#include "RuntimeError.h"
#include "Shell.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Expected colours in the 0x00BBGGRR order that shownColour produces; they are compared with both
// the getters and the label's palette.
constexpr std::uint32_t Link = 0xFF0000, Hover = 0xFFFF80, Active = 0x0000FF, Visited = 0x800080;

// Reads the label palette's WindowText colour rather than painted pixels, and packs red into the
// low byte, green into the next and blue into bits 16 to 23, so it compares directly with the
// constants above and with ForeColor.
std::uint32_t shownColour(const Hyperlink &link) {
    const QColor c = link.Label1->palette().color(QPalette::WindowText);
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// Delivers the event at once; a move reports no buttons held, while a press or release reports the
// given button as held.
void send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left press and release at the label's centre, which the tests treat as one click on the link.
void clickLabel(Hyperlink &link) {
    const QPoint inside = link.Label1->rect().center();
    send(link.Label1, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    send(link.Label1, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
}

class HyperlinkTest : public ::testing::Test {
protected:
    // The hooks go in before the control exists, so every open or message it triggers is logged;
    // answering vbOK lets a shown box return at once.
    void SetUp() override {
        platform::setUrlOpener([this](const QUrl &url) {
            m_log << QStringLiteral("open ") + url.toString();
            return true;
        });
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            m_log << QStringLiteral("message ") + r.text;
            return int(platform::vbOK);
        });
        m_window.resize(300, 100);
        m_link = new Hyperlink(&m_window);
        m_link->setGeometry(10, 10, 200, 30);
        // An empty bag loads every property at its default, which the first test checks.
        m_link->ReadProperties(PropertyBag());
        // Click is logged into the same list as opens and messages, so their relative order can be
        // asserted.
        QObject::connect(m_link, &Hyperlink::Click, [this] { m_log << QStringLiteral("Click"); });
    }
    // Emptying both hooks keeps later tests from writing into this fixture's log after it is gone.
    void TearDown() override {
        platform::setUrlOpener({});
        platform::setMessageBoxHandler({});
    }

    QWidget m_window;
    Hyperlink *m_link = nullptr;
    QStringList m_log;
};

} // namespace

TEST_F(HyperlinkTest, AControlLoadedWithoutKeysShowsHyperlinkInBlueNotUnderlinedAt825) {
    EXPECT_EQ(m_link->Caption(), QStringLiteral("Hyperlink"));
    EXPECT_EQ(m_link->ForeColor(), Link);
    EXPECT_EQ(shownColour(*m_link), Link);
    EXPECT_FALSE(m_link->FontUnderline());
    EXPECT_DOUBLE_EQ(m_link->FontSize(), 8.25);
    EXPECT_EQ(m_link->HoverColor(), Hover);
    EXPECT_EQ(m_link->ActiveColor(), Active);
    EXPECT_EQ(m_link->VisitedColor(), Visited);
    EXPECT_EQ(m_link->Style(), 1);
    EXPECT_TRUE(m_link->AutoSize());
    EXPECT_FALSE(m_link->Clicked());
    EXPECT_TRUE(m_link->Url().isEmpty());
    // The label stays whole and centred vertically.
    const QRect label = m_link->Label1->geometry();
    EXPECT_TRUE(m_link->rect().contains(label));
    // Both halves are rounded down separately: for a height of 30 and a label 13 high the expected
    // top is 15 - 6 = 9.
    EXPECT_EQ(label.y(), m_link->height() / 2 - label.height() / 2);
}

TEST_F(HyperlinkTest, ColoursFollowHoverLeaveClickFocusAndRefresh) {
    m_link->setUrl(QStringLiteral("https://quilma.example.org/"));
    const QRect label = m_link->Label1->geometry();
    int hovers = 0;
    QObject::connect(m_link, &Hyperlink::Hover,
                     [&hovers](std::int16_t &, std::int16_t &, float &, float &) { ++hovers; });

    send(m_link->Label1, QEvent::MouseMove, QPoint(3, 3));
    EXPECT_EQ(shownColour(*m_link), Hover);
    // The bottom row of the control, below the label but within its width, so the pointer leaves
    // the label without leaving the control.
    send(m_link, QEvent::MouseMove, QPoint(label.center().x(), m_link->height() - 1));
    EXPECT_EQ(shownColour(*m_link), Link) << "left the label within its width";

    clickLabel(*m_link);
    EXPECT_EQ(shownColour(*m_link), Active);
    EXPECT_TRUE(m_link->Clicked());
    send(m_link->Label1, QEvent::MouseMove, QPoint(3, 3));
    EXPECT_EQ(shownColour(*m_link), Active) << "no hover once clicked";
    // Two, because both moves over the label raise Hover, even the one after the click that no
    // longer changes the colour.
    EXPECT_EQ(hovers, 2) << "Hover is raised on every move over the label";

    // Losing focus shows the visited colour and regaining it shows the active one, so a clicked
    // link switches between those two.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(m_link, &out);
    EXPECT_EQ(shownColour(*m_link), Visited);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(m_link, &in);
    EXPECT_EQ(shownColour(*m_link), Active);
    // A release at the control's top-right corner, off the label, also turns a clicked link to the
    // visited colour.
    send(m_link, QEvent::MouseButtonRelease, QPoint(m_link->width() - 1, 0), Qt::LeftButton);
    EXPECT_EQ(shownColour(*m_link), Visited);

    // Refresh clears Clicked, which brings back the link colour and lets hovering work again.
    m_link->Refresh();
    EXPECT_EQ(shownColour(*m_link), Link);
    EXPECT_FALSE(m_link->Clicked());
    send(m_link->Label1, QEvent::MouseMove, QPoint(3, 3));
    EXPECT_EQ(shownColour(*m_link), Hover);
}

TEST_F(HyperlinkTest, ClickIsRaisedBeforeTheLinkOpens) {
    m_link->setUrl(QStringLiteral("mailto:autor@quilma.example.org"));
    clickLabel(*m_link);
    EXPECT_EQ(m_log, QStringList({QStringLiteral("Click"),
                                  QStringLiteral("open mailto:autor@quilma.example.org")}));
}

TEST_F(HyperlinkTest, OnlyWebAndMailAddressesAreOpenedButEveryClickCounts) {
    struct Case {
        const char *url;
        bool opened;
        bool message;
    };
    // Each case says whether the opener is called and whether a message box is shown instead; an
    // empty address does neither.
    const Case cases[] = {
        {"https://quilma.example.org/", true, false},
        {"http://quilma.example.org/seite", true, false},
        {"file:///etc/passwd", false, true},
        {"/usr/bin/xterm", false, true},
        {"javascript:alert(1)", false, true},
        {"", false, false},
    };
    for (const Case &c : cases) {
        m_log.clear();
        // Clears the previous case's click so every case starts unclicked.
        m_link->Refresh();
        m_link->setUrl(QString::fromUtf8(c.url));
        clickLabel(*m_link);
        EXPECT_EQ(m_log.value(0), QStringLiteral("Click")) << c.url;
        EXPECT_EQ(m_log.filter(QStringLiteral("open ")).size(), c.opened ? 1 : 0) << c.url;
        EXPECT_EQ(m_log.filter(QStringLiteral("message ")).size(), c.message ? 1 : 0) << c.url;
        // Clicked and the active colour are set whether or not the address was accepted.
        EXPECT_TRUE(m_link->Clicked()) << c.url;
        EXPECT_EQ(shownColour(*m_link), Active) << c.url;
    }
}

TEST_F(HyperlinkTest, SettingClickedInDesignModeRaisesError387) {
    // In design mode, setting Clicked throws platform::RuntimeError with Number 387 and leaves the
    // value unchanged; in user mode the same call succeeds.
    m_link->setUserMode(false);
    try {
        m_link->setClicked(true);
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError &error) {
        EXPECT_EQ(error.Number, 387);
    }
    EXPECT_FALSE(m_link->Clicked());
    m_link->setUserMode(true);
    m_link->setClicked(true);
    EXPECT_TRUE(m_link->Clicked());
}

TEST_F(HyperlinkTest, SavedPropertiesLoadBackAndAClickIsKept) {
    m_link->setCaption(QStringLiteral("Ein längerer Verweis"));
    m_link->setUrl(QStringLiteral("https://quilma.example.org/"));
    m_link->setFontUnderline(true);
    m_link->setLinkColor(0x00FF00);
    m_link->setClicked(true);
    PropertyBag bag;
    m_link->WriteProperties(bag);
    // Only values that differ from the defaults are written, so HoverColor, never changed here,
    // has no key.
    EXPECT_FALSE(bag.contains(QStringLiteral("HoverColor"))) << "defaults are not stored";

    Hyperlink copy(&m_window);
    copy.setUserMode(false); // a saved click loads in design mode too
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Ein längerer Verweis"));
    EXPECT_EQ(copy.Url(), QStringLiteral("https://quilma.example.org/"));
    EXPECT_TRUE(copy.FontUnderline());
    EXPECT_EQ(copy.ForeColor(), 0x00FF00u);
    EXPECT_TRUE(copy.Clicked());
    // With AutoSize the longer caption widens the control to at least the label's right edge.
    EXPECT_GE(copy.width(), copy.Label1->x() + copy.Label1->width()) << "AutoSize keeps it whole";
    send(copy.Label1, QEvent::MouseMove, QPoint(3, 3));
    // A loaded click stops hovering, so the label keeps showing the stored link colour instead of
    // HoverColor.
    EXPECT_EQ(shownColour(copy), 0x00FF00u) << "a loaded click ends hovering";
}
