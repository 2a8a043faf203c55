#pragma once

#include <QString>
#include <QStringList>

namespace snap {

// Where a configuration file such as wap.def is looked for, in order: the user's
// $XDG_CONFIG_HOME/quilma (default ~/.config/quilma), the program's folder, the installed data
// folder.
QStringList dataFileCandidates(const QString &name);
// The first candidate that exists, or empty.
QString findDataFile(const QString &name);

} // namespace snap
