#pragma once

// The entry that starts the program with the desktop session
// ($XDG_CONFIG_HOME/autostart/quilma.desktop).

#include <QString>

namespace autostart {

QString entryPath();
// The entry is there and not switched off in it.
bool isOn();
// The entry's text: `program` started to the tray.
QByteArray entryText(const QString &program);
// Writes the entry (atomically) or removes it; false with a German message.
bool setOn(bool on, const QString &program, QString *error);

} // namespace autostart
