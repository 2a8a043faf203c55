// Status-notifier hosts coming and going, seen through a stand-in StatusNotifierWatcher on a
// private bus; no X server, so only the watcher speaks.
#include "PrivateBus.h"
#include "TrayHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Stands in for the watcher: registered with ExportAllProperties and ExportAllSignals, it answers
// Properties.Get for IsStatusNotifierHostRegistered from host and sends its two signals on the
// bus.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    bool host = false;
    bool hostRegistered() const { return host; }
    // host is set before the signal goes out, so a Get sent in reaction to either signal already
    // reads the new value.
    void setHost(bool registered) {
        host = registered;
        if (registered)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();
};

class TrayHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a running dbus-daemon the private bus has no address, and every test stops here.
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon is needed";
        // DISPLAY is saved and cleared for the test, and TearDown puts it back only if it held
        // something, so an unset DISPLAY stays unset.
        m_display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
    }
    void TearDown() override {
        // Both named connections are dropped after each test; connectToBus with a name still open
        // returns that old connection, so this lets the next test open fresh ones under the same
        // names.
        QDBusConnection::disconnectFromBus(kWatcherSide);
        QDBusConnection::disconnectFromBus(kProgramSide);
        if (!m_display.isEmpty())
            qputenv("DISPLAY", m_display);
    }

    // The watcher on a connection of its own, which going away takes the watcher with it.
    void startWatcher(bool host) {
        m_watcher.host = host;
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), kWatcherSide);
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                       QDBusConnection::ExportAllProperties |
                                           QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    // Once the named connection exists, each call returns that same connection, so TrayHost and
    // the test's own calls share one connection.
    QString programBus() {
        return QDBusConnection::connectToBus(m_bus.address(), kProgramSide).name();
    }

    static constexpr const char *kWatcherSide = "notifier-watcher";
    static constexpr const char *kProgramSide = "notifier-program";
    PrivateBus m_bus;
    FakeWatcher m_watcher;
    QByteArray m_display;
};

TEST_F(TrayHostTest, FollowsTheHostsTheWatcherKnows) {
    startWatcher(true);
    platform::TrayHost tray(nullptr, programBus());
    // The spy is attached after construction, so the test needs the first presence to be reported
    // after the constructor returns.
    QSignalSpy changes(&tray, &platform::TrayHost::presenceChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isPresent(); }, 5000));

    m_watcher.setHost(false); // the panel that showed the icons has gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.isPresent(); }, 5000));
    m_watcher.setHost(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isPresent(); }, 5000));
    // The watcher itself goes, as when the shell that runs it restarts.
    QDBusConnection::disconnectFromBus(kWatcherSide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.isPresent(); }, 5000));

    // Each emission carries the new presence as its first argument; four are read in order: found,
    // host gone, host back, watcher gone.
    const QList<bool> seen{changes.at(0).at(0).toBool(), changes.at(1).at(0).toBool(),
                           changes.at(2).at(0).toBool(), changes.at(3).at(0).toBool()};
    EXPECT_EQ(seen, (QList<bool>{true, false, true, false}));
}

TEST_F(TrayHostTest, AWatcherWithoutHostsIsNoTray) {
    startWatcher(false);
    platform::TrayHost tray(nullptr, programBus());
    QSignalSpy changes(&tray, &platform::TrayHost::presenceChanged);
    // Asked after the tray watch on the same connection: its answer comes after the watch's.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    // programBus() yields the very connection TrayHost was given, which the ordering described
    // above depends on.
    const QDBusPendingCall answer = QDBusConnection(programBus()).asyncCall(get);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 5000));
    ASSERT_FALSE(answer.isError());
    // Delivers any queued reply to TrayHost before its state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.isPresent());
    // The host flag was false from the start, so an answer of false must neither make the tray
    // present nor emit a change.
    EXPECT_EQ(changes.size(), 0);
}

} // namespace

#include "TrayHost_test.moc"
