#include "UploadTarget.h"

#include "AtomicFile.h"
#include "ProgramFiles.h"
#include "Settings.h"
#include "snap.h"

#include <QDir>
#include <QFileInfo>

namespace upload {

QString targetPath() {
    return platform::findProgramFile(QStringLiteral("wap.def"));
}

wap::WapLines readTarget() {
    const QString path = targetPath();
    return path.isEmpty() ? wap::WapLines{} : wap::readWapDefFile(path);
}

// Up to the last slot in use, one a line.
bool writeTarget(const wap::WapLines &lines, QString *error) {
    const QString path = platform::programFileCandidates(QStringLiteral("wap.def")).value(0);
    std::size_t used = lines.size();
    while (used > 0 && lines[used - 1].isEmpty())
        --used;
    QByteArray text;
    for (std::size_t i = 0; i < used; ++i)
        text += lines[i].toUtf8() + '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::writeFileAtomically(path, text, error);
}

QString readPassword() {
    return settings::readWapPassword();
}

bool writePassword(const QString &password, QString *) {
    snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                         settings::wapPassword.name.toString(), password);
    return true;
}

QString passwordPlaceText() {
    return QStringLiteral(
        "Das Passwort wird unverschlüsselt in der Einstellungsdatei gespeichert.");
}

} // namespace upload
