#include "SaveName.h"

namespace {

// Only an ending counts: a name that merely holds ".jpg" somewhere ("a.jpgx") is no JPEG
// name; nor is the bare extension, which would leave the file without a name.
bool endsIn(const QString &fileName, QStringView extension) {
    return fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive);
}

} // namespace

QString fileNameWithExtension(const QString &chosen, QStringView extension,
                              std::initializer_list<QStringView> alsoKept) {
    const QString fileName = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    if (endsIn(fileName, extension))
        return chosen.chopped(extension.size()) + extension.toString();
    for (const QStringView other : alsoKept)
        if (endsIn(fileName, other))
            return chosen;
    return chosen + extension.toString();
}

QString jpegFileName(const QString &chosen) {
    return fileNameWithExtension(chosen, u".jpg", {u".jpeg", u".jpe", u".jfif"});
}

QString pngFileName(const QString &chosen) {
    return fileNameWithExtension(chosen, u".png");
}
