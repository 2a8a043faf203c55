#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace platform {

// A QR code as its square of modules, dark or light, without the quiet zone.
struct QrCode {
    int size = 0;
    std::vector<bool> dark; // row by row
    bool isNull() const { return size == 0; }
    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + x]; }
};

// The text (UTF-8, 8-bit mode, medium error correction); null when it does not fit.
QrCode encodeQrCode(const QString &text);

// Black modules of `moduleSize` pixels on white, with the four-module quiet zone readers need.
QImage qrCodeImage(const QrCode &code, int moduleSize);

} // namespace platform
