#pragma once

// Whether a system tray is there to hold the program's icon, followed as trays come and go
// (a panel restarted, a tray started after the program): the owner of the X tray selection
// of the default screen, watched on a connection of its own.

#include <QObject>

#include <cstdint>
#include <memory>

namespace platform {

class XcbEvents;

class TrayHost : public QObject {
    Q_OBJECT
public:
    explicit TrayHost(QObject *parent = nullptr);
    ~TrayHost() override;

    bool isPresent() const { return m_present; }

signals:
    void presenceChanged(bool present);

private:
    bool trayOwned() const;

    std::unique_ptr<XcbEvents> m_x;
    std::uint32_t m_selection = 0; // the tray selection's atom
    bool m_present = false;
};

} // namespace platform
