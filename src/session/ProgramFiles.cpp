/*
 * Lists, in order, where a named program file may be found: next to the user's store file, beside
 * the executable, in ../share/quilma from there, and in the data folder fixed at build time. The
 * first candidate that is a file is returned.
 */
#include "ProgramFiles.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString userProgramFile(const QString &name) {
    const QString userStore = registry::storeFile(registry::HKEY_CURRENT_USER);
    // Empty when the registry names no user store file, so no user candidate is listed then.
    return userStore.isEmpty() ? QString() : QFileInfo(userStore).path() + u'/' + name;
}

QStringList programFileCandidates(const QString &name) {
    QStringList candidates;
    if (const QString user = userProgramFile(name); !user.isEmpty())
        candidates << user;
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        candidates << program + u'/' + name;
        // Installed under another prefix than the build's (a package in /usr).
        candidates << QDir::cleanPath(program + QStringLiteral("/../share/quilma/") + name);
    }
    candidates << QStringLiteral(QUILMA_DATA_DIR) + u'/' + name;
    candidates.removeDuplicates();
    return candidates;
}

QString findProgramFile(const QString &name) {
    for (const QString &candidate : programFileCandidates(name))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

} // namespace platform
