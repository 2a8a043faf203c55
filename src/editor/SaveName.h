#pragma once

#include <QString>

// The file a picture is saved to, from the name chosen in the save dialog: a file name
// ending in the extension (".jpg", ".png") in any case gets it in lower case, any other
// name gets the extension added. Folder names in the path are not looked at.
QString fileNameWithExtension(const QString &chosen, QStringView extension);
QString jpegFileName(const QString &chosen);
QString pngFileName(const QString &chosen);
