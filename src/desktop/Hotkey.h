#pragma once

// A key combination as the settings write it ("Strg+Alt+Umschalt+Q") and as the X server
// knows it: core modifier bits and a keysym. No display is needed here.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace platform {

struct Hotkey {
    // X core modifier bits.
    static constexpr std::uint16_t Shift = 0x01, Control = 0x04, Alt = 0x08, Super = 0x40;

    std::uint16_t modifiers = 0;
    std::uint32_t keysym = 0; // 0: no key at all ("aus")

    bool isOff() const { return keysym == 0; }
    friend bool operator==(const Hotkey &, const Hotkey &) = default;
};

// "aus" gives a key that is off; a text that names no usable combination gives nothing.
// A letter, digit or the space bar needs Strg, Alt or Super with it, or typing would be lost.
std::optional<Hotkey> parseHotkey(QStringView text);

// The combination in the settings' own spelling, modifiers first: "Strg+Alt+Umschalt+Q".
QString hotkeyName(const Hotkey &key);

// The combination as the desktop portal's shortcuts write it: "CTRL+ALT+SHIFT+q", "LOGO+F9".
QString hotkeyTrigger(const Hotkey &key);

} // namespace platform
