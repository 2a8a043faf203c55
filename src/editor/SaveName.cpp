#include "SaveName.h"

QString fileNameWithExtension(const QString &chosen, QStringView extension) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const QString fileName = chosen.mid(slash + 1);
    // Only an ending extension is replaced: cutting four characters off a name that merely
    // holds ".jpg" somewhere ("a.jpgx") would save under a mangled name.
    const bool endsInExtension =
        fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive);
    return (endsInExtension ? chosen.chopped(extension.size()) : chosen) + extension.toString();
}

QString jpegFileName(const QString &chosen) {
    return fileNameWithExtension(chosen, u".jpg");
}

QString pngFileName(const QString &chosen) {
    return fileNameWithExtension(chosen, u".png");
}
