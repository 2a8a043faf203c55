/*
 * Encodes pixels as JPEG with libjpeg-turbo and saves the result with writeFileAtomically.
 * encodeJpeg and BmpToJpeg both end in the local encode, which holds a compressor for one call and
 * copies the library's output into a QByteArray before it is freed. BmpToJpeg reads the whole
 * bitmap, lets parseBmp24 check it, then finds the line that comes first in memory so the library
 * can be told the picture is bottom-up. Each step stops at the first failure and leaves its reason
 * in error through fail.
 */
#include "JpegFile.h"

#include "AtomicFile.h"
#include "BmpData.h"
#include "ErrorText.h"

#include <QFile>

#include <turbojpeg.h>

#include <memory>

namespace platform {

namespace {

// Always returns false, so a caller can set the reason and return in one statement; a null error
// is allowed.
bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

// Creates the compressor on construction and destroys it on scope exit, so each return path in
// encode releases it; handle stays null when creation failed.
struct TjHandle {
    tjhandle handle = tjInitCompress();
    ~TjHandle() {
        if (handle)
            tjDestroy(handle);
    }
};

// `first` is the line that comes first in memory; bottom-up pictures start with their
// last line.
bool encode(const std::uint8_t *first, int width, int height, qsizetype pitch, bool bottomUp,
            int pixelFormat, int quality, QByteArray &jpeg, QString *error) {
    TjHandle tj;
    if (!tj.handle)
        return fail(error, QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // TJFLAG_BOTTOMUP tells the library that first is the picture's last line, so pitch stays a
    // positive number of bytes.
    const int flags = TJFLAG_ACCURATEDCT | (bottomUp ? TJFLAG_BOTTOMUP : 0);
    const int result = tjCompress2(tj.handle, first, width, int(pitch), height, pixelFormat,
                                   &buffer, &size, TJSAMP_444, quality, flags);
    // Taken before result is checked, so a buffer is handed to tjFree whether or not the call
    // succeeded.
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> owned(buffer, tjFree);
    if (result != 0)
        return fail(
            error,
            QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(tjGetErrorStr2(tj.handle))));
    jpeg = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    return true;
}

} // namespace

bool encodeJpeg(const PixelView &pixels, int quality, QByteArray &jpeg, QString *error) {
    if (pixels.isNull())
        return fail(error, QStringLiteral("JPEG: kein Bild"));
    // Only Bgr24BottomUp goes in as 3-byte BGR with the bottom-up flag; every other layout is
    // passed as 4-byte BGRX, top-down, with its stride as pitch.
    const bool bgr24 = pixels.layout == PixelLayout::Bgr24BottomUp;
    return encode(pixels.bits, pixels.width, pixels.height, pixels.stride, bgr24,
                  bgr24 ? TJPF_BGR : TJPF_BGRX, quality, jpeg, error);
}

bool writeJpegFile(const PixelView &pixels, const QString &path, int quality, QString *error) {
    QByteArray jpeg;
    // Short-circuit: nothing is written when encoding fails.
    return encodeJpeg(pixels, quality, jpeg, error) && writeFileAtomically(path, jpeg, error);
}

bool BmpToJpeg(const QString &bmpPath, const QString &jpegPath, int quality, QString *error) {
    QFile file(bmpPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                               .arg(bmpPath, file.errorString()));
    const QByteArray data = file.readAll();
    BmpPixels bmp;
    if (!parseBmp24(data, bmpPath, bmp, error))
        return false;
    // A negative lineStep means the file stores lines bottom-up; topLine then lies last in memory.
    // Example: height 3, lineStep -12 gives first = topLine - 24.
    const bool bottomUp = bmp.lineStep < 0;
    const std::uint8_t *first =
        bottomUp ? bmp.topLine + (bmp.height - 1) * bmp.lineStep : bmp.topLine;
    QByteArray jpeg;
    return encode(first, bmp.width, bmp.height, bmp.stride, bottomUp, TJPF_BGR, quality, jpeg,
                  error) &&
           writeFileAtomically(jpegPath, jpeg, error);
}

} // namespace platform
