#include "SaveName.h"

QString jpegFileName(const QString &chosen) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString fileName = chosen.mid(slash + 1);
    // Only an ending ".jpg" is replaced: cutting four characters off a name that merely
    // holds ".jpg" somewhere ("a.jpgx") would save under a mangled name.
    const bool endsInJpg =
        fileName.size() > 4 && fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    return (endsInJpg ? chosen.chopped(4) : chosen) + QStringLiteral(".jpg");
}
