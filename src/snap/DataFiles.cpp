/*
 * Lists the places a data file may lie, the user's configuration folder first, and returns the
 * first one that is an existing regular file.
 */
#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace snap {

QStringList dataFileCandidates(const QString &name) {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so ~/.config is used instead.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return {config + QStringLiteral("/quilma/") + name,
            QCoreApplication::applicationDirPath() + u'/' + name,
            QStringLiteral(QUILMA_DATA_DIR "/") + name};
}

QString findDataFile(const QString &name) {
    for (const QString &path : dataFileCandidates(name))
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

} // namespace snap
