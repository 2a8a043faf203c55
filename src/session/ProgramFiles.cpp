#include "ProgramFiles.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QStringList programFileCandidates(const QString &name) {
    QStringList candidates;
    const QString userStore = registry::storeFile(registry::HKEY_CURRENT_USER);
    if (!userStore.isEmpty())
        candidates << QFileInfo(userStore).path() + u'/' + name;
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
