#pragma once

// Reading picture files into the workspace: BMP (also under another name, such as .dib),
// GIF, JPEG, and whatever else Qt decodes (PNG, WebP). The type is told by the content.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace imaging {

// Larger pictures are refused: with the buffer and a 200 % zoom they would take gigabytes.
constexpr std::int64_t MaxPicturePixels = 50'000'000;
// Larger files are not read: even an uncompressed bitmap of MaxPicturePixels is smaller.
constexpr std::int64_t MaxPictureFileSize = std::int64_t(512) << 20;
// A file from which no byte comes for this long is given up with a message.
constexpr std::chrono::milliseconds PictureReadStall{3000};

// Error numbers of a failed load, as the form runtime numbered them.
constexpr std::int32_t ErrFileNotFound = 53;
constexpr std::int32_t ErrOutOfMemory = 7;
constexpr std::int32_t ErrInvalidPicture = 481;

// The picture in the file as 32-bit RGB. A file that cannot be read, is no picture the
// decoder knows, is damaged, or is larger than MaxPicturePixels raises
// platform::RuntimeError with a German description that names the file.
QImage LoadPicture(const QString &path);

// The file name endings of every format LoadPicture reads (lower case, sorted, "dib" among
// them): what Qt's image plugins offer on this machine.
QStringList readablePictureSuffixes();

// A picture from elsewhere (the clipboard) made ready for the workspace as LoadPicture
// makes its pictures; a too large one raises the same error, without a file name.
QImage toWorkspacePicture(QImage picture);

} // namespace imaging
