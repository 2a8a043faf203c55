#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace platform {

// True for the addresses the program hands to the desktop: http, https and mailto.
bool isOpenableAddress(const QString &address);

// Opens the address with the user's default program (browser, mail program). Anything but
// http, https and mailto is refused with a message. The desktop's answer is not examined.
// False when the address was refused.
bool ShellOpen(const QString &address, QWidget *owner = nullptr);

// Opens a folder of the user's in the desktop's file manager. False when nothing opened it.
bool OpenFolder(const QString &folder);

// Starts a program file detached from this one. False when it could not be started.
bool StartProgram(const QString &path);

// Hands an address to the desktop without checking it; false when the desktop could not
// open it (no browser, no mail program). Callers check the address first.
bool OpenAddress(const QUrl &url);

// Tests replace what reaches the desktop; an empty function restores the real one.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
using ProgramStarter = std::function<bool(const QString &)>;
void setProgramStarter(ProgramStarter starter);

} // namespace platform
