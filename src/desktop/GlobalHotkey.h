#pragma once

// A key combination that reaches the program from whatever window has the keyboard: a passive
// grab on the X root window, on a connection of its own so that its events need nothing from
// the toolkit.

#include "Hotkey.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class XcbEvents;

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Grabbed,   // the combination now comes here
        Taken,     // another program holds it
        NoDisplay, // no X server (Wayland without Xwayland, tests without a screen)
        NoKey,     // the keyboard has no key for it, or it is "aus"
    };

    explicit GlobalHotkey(QObject *parent = nullptr);
    ~GlobalHotkey() override;

    // Any earlier combination is given up first.
    Outcome grab(const Hotkey &key);

signals:
    void pressed();

private:
    void release();

    std::unique_ptr<XcbEvents> m_x;
    std::uint32_t m_root = 0;                                    // the default screen's root window
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_grabs; // modifiers, keycode
};

} // namespace platform
