#pragma once

// A global shortcut through the desktop portal (org.freedesktop.portal.GlobalShortcuts), the
// way a Wayland desktop lets a program have a key of its own: a session, one shortcut bound in
// it, and its activations. Everything runs from the event loop; nothing waits.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class QDBusConnection;
class QDBusMessage;

namespace platform {

class PortalShortcut : public QObject {
    Q_OBJECT
public:
    // On the session bus, or on the connection of this name (QDBusConnection::connectToBus).
    explicit PortalShortcut(QObject *parent = nullptr, const QString &busName = {});
    ~PortalShortcut() override;

    // Asks for the shortcut `id`; the desktop may show `description` and let the user choose
    // another key than `preferredTrigger` ("CTRL+ALT+SHIFT+q").
    void start(const QString &id, const QString &description, const QString &preferredTrigger);

signals:
    void unavailable(); // the desktop has no such portal
    void bound();       // the desktop has taken the shortcut
    void refused();     // it would not
    void activated();

private slots:
    void onSessionResponse(uint code, const QVariantMap &results);
    void onBindResponse(uint code, const QVariantMap &results);
    void onActivated(const QDBusMessage &message);

private:
    void queryVersion();
    QString requestPath(const QString &token) const;
    void ask(const QString &method, const QList<QVariant> &arguments, const QString &token,
             const char *responseSlot);
    void createSession();

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_id, m_description, m_trigger;
    QString m_session;
};

} // namespace platform
