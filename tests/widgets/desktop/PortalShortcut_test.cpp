// The capture key through the desktop portal's GlobalShortcuts, against a stand-in portal on
// a private session bus.
#include "FakeShortcutsPortal.h"
#include "PortalShortcut.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Each test gets its own PrivateBus; the portal and the program open separate named connections to
// it, and TearDown drops them after destroying the portal.
class PortalShortcutTest : public ::testing::Test {
protected:
    // An empty address means no dbus-daemon could be started, and every test here needs one.
    void SetUp() override { ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon is needed"; }

    void TearDown() override {
        // The portal object goes before the connections it uses are closed.
        m_portal.reset();
        QDBusConnection::disconnectFromBus(kProgramSide);
        QDBusConnection::disconnectFromBus(kPortalSide);
    }

    // The failure test passes false only for the portal without GlobalShortcuts.
    void startPortal(bool offered) {
        m_portal = std::make_unique<FakeShortcutsPortal>(
            QDBusConnection::connectToBus(m_bus.address(), kPortalSide), offered);
        // Publishing must succeed before the program side looks for the portal.
        ASSERT_TRUE(m_portal->publish());
    }

    // The same id, description and preferred trigger are used in every test.
    static void start(platform::PortalShortcut &shortcut) {
        shortcut.start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                       QStringLiteral("CTRL+ALT+SHIFT+q"));
    }

    // connectToBus with a name already in use returns that connection, so repeated calls share one
    // program-side connection.
    QDBusConnection programBus() {
        return QDBusConnection::connectToBus(m_bus.address(), kProgramSide);
    }

    static constexpr const char *kPortalSide = "shortcut-portal";
    static constexpr const char *kProgramSide = "shortcut-program";
    PrivateBus m_bus;
    std::unique_ptr<FakeShortcutsPortal> m_portal;
};

TEST_F(PortalShortcutTest, TheBoundShortcutStartsACaptureOnlyForItsOwnId) {
    startPortal(true);
    // The shortcut finds the program connection by name, the same one programBus returns later.
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    QSignalSpy activated(&shortcut, &platform::PortalShortcut::activated);
    start(shortcut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bound.size() == 1; }, 5000));
    // The bind must happen on the session the portal created.
    EXPECT_EQ(m_portal->boundSession, m_portal->session);
    ASSERT_EQ(m_portal->bound.keys(), QStringList{QStringLiteral("capture")});
    const QVariantMap properties = m_portal->bound.value(QStringLiteral("capture")).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("description")).toString(),
              QStringLiteral("Aufnahme starten"));
    EXPECT_EQ(properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+ALT+SHIFT+q"));

    // Another program's id is not this one's.
    m_portal->press(QStringLiteral("something-else"));
    m_portal->press(QStringLiteral("capture"));
    // Waits for at least one activation; the count is checked for exactly one further down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.size() >= 1; }, 5000));
    // A call answered by the portal after both: its signals have come once the answer has.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ping << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    // Sent on the same connection after both presses; once its answer has arrived, any signal sent
    // before it has too, so a late activation for the other id would now be counted.
    const QDBusPendingCall answer = programBus().asyncCall(ping);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 5000));
    ASSERT_FALSE(answer.isError());
    // Delivers any queued signal so the count is final.
    QCoreApplication::processEvents();
    // Exactly one, so the press of something-else raised nothing.
    EXPECT_EQ(activated.size(), 1);
}

// A newer portal learns the program's name before it is asked anything else.
TEST_F(PortalShortcutTest, ARegistryHearsQuilmasNameFirst) {
    startPortal(true);
    // The portal is told to offer registration.
    m_portal->registry = true;
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    start(shortcut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bound.size() == 1; }, 5000));
    EXPECT_EQ(m_portal->registered, QStringList{QStringLiteral("quilma")});
    ASSERT_FALSE(m_portal->calls.isEmpty());
    // Register is the first call the portal received.
    EXPECT_EQ(m_portal->calls.first(), QStringLiteral("Register"));
}

// Without a portal, with one that lacks GlobalShortcuts, and with one that will not bind:
// the program hears which, and nothing is bound.
enum class Portal { None, WithoutShortcuts, Refusing };

// Reuses the fixture's bus setup for each portal variant.
class PortalShortcutFailure : public PortalShortcutTest,
                              public ::testing::WithParamInterface<Portal> {};

TEST_P(PortalShortcutFailure, IsReportedAndNothingIsBound) {
    // Portal::None starts no portal, so nothing answers on the bus.
    if (GetParam() != Portal::None)
        startPortal(GetParam() == Portal::Refusing);
    if (GetParam() == Portal::Refusing)
        m_portal->refuseBinding = true;
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy unavailable(&shortcut, &platform::PortalShortcut::unavailable);
    QSignalSpy refused(&shortcut, &platform::PortalShortcut::refused);
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    start(shortcut);
    // Refusing is reported through refused, the two other cases through unavailable.
    QSignalSpy &expected = GetParam() == Portal::Refusing ? refused : unavailable;
    ASSERT_TRUE(QTest::qWaitFor([&] { return expected.size() == 1; }, 5000));
    // Exactly one of the two failure signals fires, and only once.
    EXPECT_EQ(unavailable.size() + refused.size(), 1);
    EXPECT_EQ(bound.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalShortcutFailure,
                         ::testing::Values(Portal::None, Portal::WithoutShortcuts,
                                           Portal::Refusing));

} // namespace
