/*
 * Reads, writes and removes the desktop entry that starts the program with the session, kept under
 * the generic config location. isOn treats an existing entry as on unless one of its lines
 * switches it off. setOn either removes the file or writes entryText atomically, and entryText's
 * Exec line quotes the program path through quotedArgument.
 */
#include "Autostart.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace autostart {

namespace {

// The desktop id of data/quilma.desktop, so that the session sees one program.
const QString DesktopId = QStringLiteral("quilma.desktop");

// An Exec argument with the characters the desktop entry format reserves escaped.
QString quotedArgument(const QString &argument) {
    // An argument with no reserved character is returned unchanged. Otherwise the whole argument
    // is wrapped in double quotes, and each double quote, backtick, dollar sign or backslash gets
    // two backslashes, because the entry's string escaping turns them into one before the Exec
    // quoting reads them. Example: /opt/a b/prog becomes "/opt/a b/prog".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(argument.begin(), argument.end(),
                     [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QStringLiteral("\\\\");
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + DesktopId;
}

bool isOn() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB are scanned, and an empty file counts as on.
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray clean = line.trimmed();
        if (clean == "Hidden=true" || clean == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

QByteArray entryText(const QString &program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quilma\n"
                          "Comment=Quilma im Infobereich starten\n"
                          "Exec=%1\n"
                          "Icon=quilma\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedArgument(program))
        .toUtf8();
}

bool setOn(bool on, const QString &program, QString *error) {
    const QString path = entryPath();
    if (!on) {
        // A missing entry already means off, so this succeeds without touching anything.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("„%1“ lässt sich nicht löschen.").arg(path);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.")
                         .arg(QFileInfo(path).absolutePath());
        return false;
    }
    return platform::writeFileAtomically(path, entryText(program), error);
}

} // namespace autostart
