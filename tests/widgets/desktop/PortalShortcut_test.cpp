// The capture key through the desktop portal's GlobalShortcuts, against a stand-in portal on
// a private session bus.
#include "FakeShortcutsPortal.h"
#include "PortalShortcut.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=" QUILMA_TEST_BUS_CONFIG)});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed";
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }

    void TearDown() override {
        m_portal.reset();
        QDBusConnection::disconnectFromBus(kProgramSide);
        QDBusConnection::disconnectFromBus(kPortalSide);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    void startPortal(bool offered) {
        m_portal = std::make_unique<FakeShortcutsPortal>(
            QDBusConnection::connectToBus(m_address, kPortalSide), offered);
        ASSERT_TRUE(m_portal->publish());
    }

    QDBusConnection programBus() { return QDBusConnection::connectToBus(m_address, kProgramSide); }

    static constexpr const char *kPortalSide = "shortcut-portal";
    static constexpr const char *kProgramSide = "shortcut-program";
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<FakeShortcutsPortal> m_portal;
};

TEST_F(PortalShortcutTest, TheBoundShortcutStartsACaptureOnlyForItsOwnId) {
    startPortal(true);
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    QSignalSpy activated(&shortcut, &platform::PortalShortcut::activated);
    shortcut.start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                   QStringLiteral("CTRL+ALT+SHIFT+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bound.size() == 1; }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.size() >= 1; }, 5000));
    // A call answered by the portal after both: its signals have come once the answer has.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ping << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    const QDBusPendingCall answer = programBus().asyncCall(ping);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 5000));
    ASSERT_FALSE(answer.isError());
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(PortalShortcutTest, APortalWithoutGlobalShortcutsIsToldApart) {
    startPortal(false);
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy unavailable(&shortcut, &platform::PortalShortcut::unavailable);
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    shortcut.start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                   QStringLiteral("CTRL+ALT+SHIFT+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unavailable.size() == 1; }, 5000));
    EXPECT_EQ(bound.size(), 0);
}

TEST_F(PortalShortcutTest, NoPortalAtAllIsUnavailableToo) {
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy unavailable(&shortcut, &platform::PortalShortcut::unavailable);
    shortcut.start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                   QStringLiteral("CTRL+ALT+SHIFT+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unavailable.size() == 1; }, 5000));
}

TEST_F(PortalShortcutTest, ARefusedBindingIsReported) {
    startPortal(true);
    m_portal->refuseBinding = true;
    platform::PortalShortcut shortcut(nullptr, programBus().name());
    QSignalSpy refused(&shortcut, &platform::PortalShortcut::refused);
    QSignalSpy bound(&shortcut, &platform::PortalShortcut::bound);
    shortcut.start(QStringLiteral("capture"), QStringLiteral("Aufnahme starten"),
                   QStringLiteral("CTRL+ALT+SHIFT+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }, 5000));
    EXPECT_EQ(bound.size(), 0);
}

} // namespace
