/*
 * Shows desktop notifications over D-Bus and runs an action's callback when the user chooses it. A
 * single Notifier per process holds the bus in use, starts listening for ActionInvoked and
 * NotificationClosed on the first show, and stores each notification's actions under the id the
 * server returns. The id arrives only in the asynchronous reply, so an action invoked before that
 * reply lands finds nothing. Actions are sent as keys 0, 1 and so on, each paired with its label,
 * and the key that comes back picks the callback.
 */
#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QVariantMap>

#include <map>

namespace platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// Connection name for a bus given by address, so that useBus can disconnect it by name.
const QString testBusName = QStringLiteral("quilma-notifications");

// Keeps the actions of the notifications still on screen, by the server's id.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier &instance() {
        // Created on first use and kept for the life of the process.
        static Notifier notifier;
        return notifier;
    }

    void useBus(const QString &address) {
        // Signals are disconnected from the old connection before it is replaced, so the next show
        // starts listening on the new one.
        if (m_listening)
            listen(connection(), false);
        m_actions.clear();
        QDBusConnection::disconnectFromBus(testBusName);
        m_address = address;
    }

    void show(const QString &summary, const QString &body,
              std::vector<NotificationAction> actions) {
        QDBusConnection bus = connection();
        // Without a connection nothing is sent, and the actions are dropped.
        if (!bus.isConnected())
            return;
        if (!m_listening)
            listen(bus, true);
        QStringList keys;
        // Keys and labels alternate; for example, two actions give "0", "Open", "1", "Undo".
        for (std::size_t i = 0; i < actions.size(); ++i)
            keys << QString::number(i) << actions[i].label;
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
        const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("quilma")}};
        // Arguments follow Notify's order: application name, replaces-id 0 for a new notification,
        // icon, summary, body, actions, hints, and timeout -1 for the server's default.
        call << QStringLiteral("Quilma") << uint(0) << QStringLiteral("quilma") << summary << body
             << keys << hints << -1;
        // Asynchronous: a notification service that is slow to start keeps nobody waiting,
        // and a missing one answers with an error that is passed over.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, watcher, actions = std::move(actions)]() mutable {
                    const QDBusPendingReply<uint> reply = *watcher;
                    watcher->deleteLater();
                    // Only successful calls that carry actions are remembered; failed calls are
                    // dropped without a message.
                    if (!reply.isError() && !actions.empty())
                        m_actions[reply.value()] = std::move(actions);
                });
    }

private slots:
    void actionInvoked(uint id, const QString &key) {
        const auto found = m_actions.find(id);
        bool ok = false;
        const std::size_t index = key.toUInt(&ok);
        // Unknown ids, keys that are not numbers, and indexes past the end of the list are all
        // ignored.
        if (found == m_actions.end() || !ok || index >= found->second.size())
            return;
        // The callback is copied out first, so it stays usable even if running it changes
        // m_actions.
        const std::function<void()> run = found->second[index].run;
        if (run)
            run();
    }

    // Closing a notification forgets its actions; the close reason is not used.
    void closed(uint id, uint) { m_actions.erase(id); }

private:
    QDBusConnection connection() {
        // An empty address means the session bus; any other address goes through the named
        // connection.
        return m_address.isEmpty() ? QDBusConnection::sessionBus()
                                   : QDBusConnection::connectToBus(m_address, testBusName);
    }

    void listen(QDBusConnection bus, bool on) {
        // An empty service name matches a signal from any sender on the notification path and
        // interface.
        const auto signal = [&](const char *name, const char *slot) {
            if (on)
                bus.connect({}, path, interface, QString::fromLatin1(name), this, slot);
            else
                bus.disconnect({}, path, interface, QString::fromLatin1(name), this, slot);
        };
        signal("ActionInvoked", SLOT(actionInvoked(uint, QString)));
        signal("NotificationClosed", SLOT(closed(uint, uint)));
        m_listening = on;
    }

    QString m_address;
    bool m_listening = false;
    std::map<uint, std::vector<NotificationAction>> m_actions;
};

} // namespace

void notifyDesktop(const QString &summary, const QString &body,
                   std::vector<NotificationAction> actions) {
    Notifier::instance().show(summary, body, std::move(actions));
}

void setNotificationBus(const QString &address) {
    Notifier::instance().useBus(address);
}

} // namespace platform

#include "DesktopNotification.moc"
