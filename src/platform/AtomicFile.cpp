/*
 * Writes a whole file through QSaveFile, whose commit puts it in place only after every byte was
 * written. Any failed step yields false and, if asked for, one message with Qt's error text.
 */
#include "AtomicFile.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace platform
