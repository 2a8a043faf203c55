#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// The pixels of a 24-bit uncompressed bitmap file held in memory: a 14-byte file header, a
// bitmap header of at least 40 bytes, and scan lines of 3 bytes a pixel (blue, green, red)
// padded to 4 bytes, stored bottom-up or top-down. Points into the file's bytes.
struct BmpPixels {
    int width = 0;
    int height = 0;
    const std::uint8_t *topLine = nullptr; // the picture's first line from the top
    qsizetype lineStep = 0;                // bytes from one line to the next one below it
    qsizetype stride = 0;                  // bytes a line holds
};

// Checks the headers, and that every line lies inside `data`, before anything is read. On
// failure returns false with the reason, naming `path`, in `error`.
bool parseBmp24(const QByteArray &data, const QString &path, BmpPixels &out, QString *error);

} // namespace platform
