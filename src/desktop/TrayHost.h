#pragma once

// Whether a system tray is there to hold the program's icon, followed as trays come and go
// (a panel restarted, a tray started after the program): the owner of the X tray selection
// of the default screen, watched on a connection of its own, or a status-notifier host
// registered with the StatusNotifierWatcher on the session bus.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

class XcbEvents;

class TrayHost : public QObject {
    Q_OBJECT
public:
    // `busName`: the D-Bus connection of this name (QDBusConnection::connectToBus) instead of
    // the session bus.
    explicit TrayHost(QObject *parent = nullptr, const QString &busName = {});
    ~TrayHost() override;

    bool isPresent() const { return m_present; }

signals:
    void presenceChanged(bool present);

private slots:
    void askNotifierHost();

private:
    bool trayOwned() const;
    void watchX();
    void watchNotifierHosts(const QString &busName);
    void update();

    std::unique_ptr<XcbEvents> m_x;
    std::uint32_t m_selection = 0; // the tray selection's atom
    bool m_xTray = false;
    bool m_notifierHost = false;
    bool m_present = false;
    QString m_busName;
};

} // namespace platform
