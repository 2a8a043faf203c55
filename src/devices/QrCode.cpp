/*
 * Gets QR codes from the print module's encoder and draws them as images, adding the quiet zone on
 * every side.
 */
#include "QrCode.h"

#include "Module.h"
#include "PrintModule.h"

namespace platform {

namespace {
constexpr int quietZone = 4;
}

QrCode encodeQrCode(const QString &text) {
    auto *encode = reinterpret_cast<EncodeQrCodeEntry *>(
        moduleEntry(PrintModule, EncodeQrCodeSymbol, nullptr));
    // A missing module gives a null code, the same as text that does not fit.
    return encode ? encode(text) : QrCode();
}

QImage qrCodeImage(const QrCode &code, int moduleSize) {
    if (code.isNull() || moduleSize < 1)
        return {};
    // Example: a 21-module code at 3 pixels per module gives (21 + 8) × 3 = 87 pixels a side, and
    // module (0, 0) covers pixels 12 to 14 in both directions.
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
