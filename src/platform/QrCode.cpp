/*
 * Encodes text, as UTF-8 bytes, into a QR code matrix with libqrencode. It can then draw that
 * matrix into an RGB32 image with a white border.
 */
#include "QrCode.h"

#include <qrencode.h>

namespace platform {

namespace {
constexpr int quietZone = 4;
}

QrCode encodeQrCode(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest version that fits, at error correction level M.
    // A failed encoding gives a null QrCode.
    QRcode *encoded = QRcode_encodeData(int(bytes.size()),
                                        reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        0, QR_ECLEVEL_M);
    if (!encoded)
        return {};
    QrCode code;
    code.size = encoded->width;
    code.dark.resize(std::size_t(code.size) * std::size_t(code.size));
    for (std::size_t i = 0; i < code.dark.size(); ++i)
        code.dark[i] = encoded->data[i] & 1;
    QRcode_free(encoded);
    return code;
}

QImage qrCodeImage(const QrCode &code, int moduleSize) {
    if (code.isNull() || moduleSize < 1)
        return {};
    // A 4-module quiet zone surrounds the code on every side: a 21-module code at 4 pixels a
    // module gives (21 + 8) × 4 = 116 pixels a side.
    const int side = (code.size + 2 * quietZone) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size; ++x)
            if (code.isDark(x, y))
                for (int dy = 0; dy < moduleSize; ++dy) {
                    auto *line =
                        reinterpret_cast<QRgb *>(image.scanLine((y + quietZone) * moduleSize + dy));
                    std::fill_n(line + (x + quietZone) * moduleSize, moduleSize, qRgb(0, 0, 0));
                }
    return image;
}

} // namespace platform
