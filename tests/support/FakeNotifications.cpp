/*
 * Fakes a desktop notification server on a D-Bus connection. publish exports the slots and claims
 * the service name. Notify records each request in shown and returns its id, and choose then sends
 * ActionInvoked for one of a recorded notification's actions.
 */
#include "FakeNotifications.h"

#include <QDBusMessage>

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FakeNotifications::FakeNotifications(const QDBusConnection &bus) : m_bus(bus) {}

bool FakeNotifications::publish() {
    return m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(interface);
}

uint FakeNotifications::Notify(const QString &appName, uint, const QString &appIcon,
                               const QString &summary, const QString &body,
                               const QStringList &actions, const QVariantMap &, int) {
    // Ids are positions in shown plus one, so the first id is 1 and choose finds notification id
    // at index id - 1.
    const uint id = uint(shown.size()) + 1;
    shown.append({id, appName, appIcon, summary, body, actions});
    return id;
}

void FakeNotifications::choose(uint id, const QString &label) {
    const Shown &notification = shown.at(int(id) - 1);
    const qsizetype at = notification.actions.indexOf(label);
    QDBusMessage signal =
        QDBusMessage::createSignal(path, interface, QStringLiteral("ActionInvoked"));
    // actions alternates key and label, so a label found at index i sends the key at i - 1. A
    // label that is not found is sent unchanged.
    signal << id << (at > 0 ? notification.actions.at(at - 1) : label);
    m_bus.send(signal);
}
