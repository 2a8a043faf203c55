#pragma once

#include "DesktopNotification.h"
#include "FakeNotifications.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>

#include <memory>

// A private session bus for the program's notifications, optionally with the stand-in
// notification server on it. Ends both, and sends notifications back to the session bus.
class NotificationBus {
public:
    explicit NotificationBus(bool withServer = true) {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=" QUILMA_TEST_BUS_CONFIG)});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (withServer) {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, kServerSide);
            server = std::make_unique<FakeNotifications>(bus);
            if (!server->publish())
                return;
        }
        platform::setNotificationBus(m_address);
        m_ok = !m_address.isEmpty();
    }
    ~NotificationBus() {
        platform::setNotificationBus({});
        server.reset();
        QDBusConnection::disconnectFromBus(kServerSide);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    NotificationBus(const NotificationBus &) = delete;
    NotificationBus &operator=(const NotificationBus &) = delete;

    bool ok() const { return m_ok; }
    // Waits until the server has been asked to show this many notifications.
    bool waitForShown(int count) {
        return QTest::qWaitFor([&] { return server && server->shown.size() >= count; }, 5000);
    }

    std::unique_ptr<FakeNotifications> server;

private:
    static constexpr const char *kServerSide = "notification-server";
    QProcess m_daemon;
    QString m_address;
    bool m_ok = false;
};
