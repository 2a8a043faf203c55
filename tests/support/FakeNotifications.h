#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification server: keeps what it is asked to show and
// reports a chosen action as a real server would.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString appName, icon, summary, body;
        QStringList actions; // key, label, key, label …
    };

    explicit FakeNotifications(const QDBusConnection &bus);
    // Serves this object as org.freedesktop.Notifications on the bus.
    bool publish();
    // The user clicks the action with this label on the notification.
    void choose(uint id, const QString &label);

    QList<Shown> shown;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);

private:
    QDBusConnection m_bus;
};
