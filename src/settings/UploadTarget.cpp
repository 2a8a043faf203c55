/*
 * Connects the settings dialog to wap.def and the stored FTP password. Reads come from the first
 * wap.def the program finds, while writes always go to the user's own copy. Failures come back as
 * German text for the dialog rather than as exceptions.
 */
#include "UploadTarget.h"

#include "ProgramFiles.h"
#include "RuntimeError.h"
#include "Settings.h"

namespace upload {

QString targetPath() {
    return platform::findProgramFile(QStringLiteral("wap.def"));
}

wap::WapLines readTarget() {
    const QString path = targetPath();
    return path.isEmpty() ? wap::WapLines{} : wap::readWapDefFile(path);
}

bool writeTarget(const wap::WapLines &lines, QString *error) {
    try {
        wap::writeWapDefFile(wap::userWapDefPath(), lines);
        return true;
    } catch (const platform::RuntimeError &e) {
        // The RuntimeError becomes one message: its Description, plus its Details on a second line
        // when there are any.
        if (error)
            *error = e.Details.isEmpty() ? e.Description : e.Description + u'\n' + e.Details;
        return false;
    }
}

QString readPassword() {
    return settings::readWapPassword();
}

bool writePassword(const QString &password, QString *error) {
    // Only NotSaved counts as failure; Keyring and SettingsFile both mean the password was stored
    // somewhere.
    if (settings::writeWapPassword(password) != settings::PasswordPlace::NotSaved)
        return true;
    if (error)
        *error = QStringLiteral(
            "Der Schlüsselbund der Arbeitsumgebung hat das Passwort nicht angenommen (gesperrt, "
            "abgelehnt oder keine Antwort). Es wurde nichts gespeichert; entsperren Sie den "
            "Schlüsselbund und versuchen Sie es erneut.");
    return false;
}

QString passwordPlaceText() {
    return settings::secretStoreAvailable()
               ? QStringLiteral("Das Passwort wird im Schlüsselbund der Arbeitsumgebung "
                                "gespeichert.")
               : QStringLiteral("Ohne Schlüsselbund der Arbeitsumgebung wird das Passwort "
                                "unverschlüsselt in der Einstellungsdatei gespeichert.");
}

} // namespace upload
