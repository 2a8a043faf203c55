/*
 * Looks for a program file by name in three places, in order: the user settings folder, the
 * executable's folder and the built-in data folder. It returns the first candidate that is a
 * regular file, or an empty string.
 */
#include "ProgramFiles.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QStringList programFileCandidates(const QString &name) {
    QStringList candidates;
    const QString userStore = registry::storeFile(registry::HKEY_CURRENT_USER);
    if (!userStore.isEmpty())
        candidates << QFileInfo(userStore).path() + u'/' + name;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + u'/' + name;
    candidates << QStringLiteral(QUILMA_DATA_DIR) + u'/' + name;
    return candidates;
}

QString findProgramFile(const QString &name) {
    for (const QString &candidate : programFileCandidates(name))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

} // namespace platform
