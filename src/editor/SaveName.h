#pragma once

#include <QString>

#include <initializer_list>

// The file a picture is saved to, from the name chosen in the save dialog: a file name
// ending in the extension (".jpg", ".png") in any case gets it in lower case; one ending in
// another extension of the same format (".jpeg", ".jpe", ".jfif") stays as chosen; any other
// name gets the extension added. Folder names in the path are not looked at.
QString fileNameWithExtension(const QString &chosen, QStringView extension,
                              std::initializer_list<QStringView> alsoKept = {});
QString jpegFileName(const QString &chosen);
QString pngFileName(const QString &chosen);
