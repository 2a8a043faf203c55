#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

class FakePortal;

// Stands in for the desktop portal's GlobalShortcuts: sessions, bound shortcuts, and
// activations sent on request. `offered` false: a portal without the interface.
class FakeShortcutsPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    FakeShortcutsPortal(const QDBusConnection &bus, bool offered);

    // Serves this object as org.freedesktop.portal.Desktop on the bus.
    bool publish();

    // Sends Activated for `id` in the last session.
    void press(const QString &id);

    bool refuseBinding = false;
    // Keeps the host programs' registry of newer portals.
    bool registry = false;
    // The methods called but introspection, in order ("Register", "Get", ...).
    QStringList calls;
    QStringList registered; // the application ids
    // Answers Screenshot calls too when set: one object serves the portal's path.
    FakePortal *screenshots = nullptr;
    QString session;      // the last session's handle
    QVariantMap bound;    // id → its properties, as the program asked
    QString boundSession; // the session they were bound in

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

signals:
    void shortcutBound(const QString &id, const QString &preferredTrigger);

private:
    QString answerRequest(const QDBusMessage &call, const QString &token, uint code,
                          const QVariantMap &results);

    QDBusConnection m_bus;
    bool m_offered;
};
