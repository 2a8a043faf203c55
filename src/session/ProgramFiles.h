#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where a file that the program reads from "its own folder" (Handy.def, wap.def, the help)
// is looked for, in order: the user's config folder ($XDG_CONFIG_HOME/quilma), the folder of
// the executable, the installed data folder. The user's copy wins over the shipped one.
QStringList programFileCandidates(const QString &name);
// The first of them, the user's own copy, which the program's settings dialogs write; empty
// when neither XDG_CONFIG_HOME nor HOME names a folder.
QString userProgramFile(const QString &name);
// The first candidate that exists as a file; empty when there is none.
QString findProgramFile(const QString &name);

} // namespace platform
