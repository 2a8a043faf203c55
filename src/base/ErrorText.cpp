/*
 * Maps an error number, including the program's own NotRegularFile, to a short German phrase for
 * the user; any number not listed falls back to the C library's message in the local 8-bit
 * encoding.
 */
#include "ErrorText.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstring>

namespace platform {

QString errorText(int error) {
    switch (error) {
    case EISDIR:
        return QStringLiteral("ist ein Ordner");
    // EACCES and EPERM share one phrase, as do ENOSPC and EDQUOT below.
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case EROFS:
        return QStringLiteral("das Dateisystem ist schreibgeschützt");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case ENOENT:
        return QStringLiteral("nicht vorhanden");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfads ist kein Ordner");
    case NotRegularFile:
        return QStringLiteral("keine gewöhnliche Datei");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace platform
