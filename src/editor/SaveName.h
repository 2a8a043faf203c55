#pragma once

#include <QString>

// The file a picture is saved to, from the name chosen in the save dialog: a file name
// ending in ".jpg" in any case gets it in lower case; one ending in another JPEG extension
// (".jpeg", ".jpe", ".jfif", any case) stays as chosen; any other name gets ".jpg" added.
// Folder names in the path are not looked at.
QString jpegFileName(const QString &chosen);
