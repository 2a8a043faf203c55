#include "SaveName.h"

#include <QStringList>

QString jpegFileName(const QString &chosen) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString fileName = chosen.mid(slash + 1);
    // Only an ending is looked at: a name that merely holds ".jpg" somewhere ("a.jpgx") is
    // no JPEG name; nor is the bare extension, which would leave the file without a name.
    const auto endsIn = [&](QLatin1String extension) {
        return fileName.size() > extension.size() &&
               fileName.endsWith(extension, Qt::CaseInsensitive);
    };
    if (endsIn(QLatin1String(".jpg")))
        return chosen.chopped(4) + QStringLiteral(".jpg");
    for (const QLatin1String other :
         {QLatin1String(".jpeg"), QLatin1String(".jpe"), QLatin1String(".jfif")})
        if (endsIn(other))
            return chosen;
    return chosen + QStringLiteral(".jpg");
}
