/*
 * Builds the cache folder path from XDG_CACHE_HOME, or ~/.cache when that is unset, empty or
 * relative, then creates and checks the folder before returning it; each failure returns an empty
 * string and fills `error` when one is given.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString privateCacheFolder(QString *error) {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = base + QStringLiteral("/quilma");
    const QByteArray path = QFile::encodeName(folder);
    auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Der Ordner „%1“ für temporäre Dateien %2.").arg(folder, why);
        return QString();
    };
    if (!QDir().mkpath(base))
        return failed(QStringLiteral("kann nicht angelegt werden"));
    // A folder that already exists is accepted here; the lstat check below then rejects a symbolic
    // link or a folder owned by another user.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return failed(QStringLiteral("kann nicht angelegt werden"));
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return failed(QStringLiteral("gehört nicht diesem Benutzer"));
    // Group or other permission bits are cleared by setting 0700; only a failed chmod refuses the
    // folder.
    if ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return failed(QStringLiteral("ist für andere Benutzer beschreibbar"));
    return folder;
}

} // namespace platform
