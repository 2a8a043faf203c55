#include "PictureFile.h"

#include "RegularFile.h"
#include "RuntimeError.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <array>
#include <bit>

namespace imaging {
namespace {

QString shownName(const QString &path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

void checkSize(QSize size, const QString &path) {
    if (std::int64_t(size.width()) * size.height() <= MaxPicturePixels)
        return;
    const QString picture = path.isEmpty() ? QStringLiteral("Das Bild")
                                           : QStringLiteral("Das Bild %1").arg(shownName(path));
    throw platform::RuntimeError(
        ErrOutOfMemory, QStringLiteral("%1 ist zu groß: %2 × %3 Pixel; geladen werden Bilder bis "
                                       "%4 Millionen Pixel.")
                            .arg(picture)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(MaxPicturePixels / 1'000'000));
}

std::uint32_t le32(const QByteArray &b, int at) {
    return b.size() < at + 4
               ? 0
               : std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
                     std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
                     std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// What a bitmap file's headers say, as far as the checks below need it.
struct BitmapHeader {
    bool present = false;
    int bits = 0;
    std::uint32_t compression = 0;
    std::int64_t width = 0, height = 0, offset = 0;
    std::array<std::uint32_t, 3> masks{};
};

BitmapHeader readBitmapHeader(const QByteArray &file) {
    BitmapHeader h;
    const QByteArray head = file.left(66);
    if (head.size() < 54 || !head.startsWith("BM"))
        return h;
    h.present = true;
    h.offset = le32(head, 10);
    h.width = std::int32_t(le32(head, 18));
    h.height = std::int32_t(le32(head, 22));
    h.bits = int(le32(head, 28) & 0xFFFF);
    h.compression = le32(head, 30);
    h.masks = {le32(head, 54), le32(head, 58), le32(head, 62)};
    if (h.compression == 0 && h.bits == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F};
    return h;
}

// An uncompressed bitmap whose lines do not fit in the file is damaged; without this, a
// broken header could make a tiny file cost seconds and hundreds of megabytes to decode.
bool linesMissing(const BitmapHeader &h, qint64 fileSize) {
    if (!h.present || (h.compression != 0 && h.compression != 3) || h.width <= 0)
        return false;
    const std::int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    return h.offset + stride * (h.height < 0 ? -h.height : h.height) > fileSize;
}

// Qt widens the 5- and 6-bit channels of 16-bit bitmaps by a shift, so white comes out
// light grey (248); viewers repeat the top bits below, which keeps white white.
void widenShortChannels(QImage &picture, const BitmapHeader &h) {
    if (!h.present || h.bits != 16 || (h.compression != 0 && h.compression != 3))
        return;
    const auto &masks = h.masks;
    std::array<std::array<std::uint8_t, 256>, 3> widened;
    for (int channel = 0; channel < 3; ++channel) {
        const int bits = std::popcount(masks[std::size_t(channel)]);
        for (int c = 0; c < 256; ++c) {
            int value = c;
            if (bits > 0 && bits < 8)
                for (int shift = bits; shift < 8; shift += bits)
                    value |= c >> shift;
            widened[std::size_t(channel)][std::size_t(c)] = std::uint8_t(value);
        }
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(widened[0][std::size_t(qRed(line[x]))],
                           widened[1][std::size_t(qGreen(line[x]))],
                           widened[2][std::size_t(qBlue(line[x]))]);
    }
}

// One format for every source: the view and the buffer then read it without converting.
QImage readyForWorkspace(QImage picture, const QString &path) {
    checkSize(picture.size(), path);
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
    picture.setDevicePixelRatio(1.0);
    return picture;
}

} // namespace

QImage LoadPicture(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw platform::RuntimeError(
            ErrFileNotFound,
            QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(shownName(path)));
    // Read whole off this thread: a file on a hung mount, or one that only looks regular
    // (/proc/kmsg), would otherwise stop the program for good.
    const platform::FileContent content =
        platform::readRegularFile(path, MaxPictureFileSize, PictureReadStall);
    if (const QString problem = platform::fileContentProblem(content, MaxPictureFileSize);
        !problem.isEmpty())
        throw platform::RuntimeError(content.tooLarge ? ErrOutOfMemory : ErrFileNotFound,
                                     QStringLiteral("Die Datei %1 kann nicht gelesen werden (%2).")
                                         .arg(shownName(path), problem));
    QBuffer buffer;
    buffer.setData(content.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (const QSize size = reader.size(); size.isValid())
        checkSize(size, path);
    auto unreadable = [&path](const QString &why) {
        return platform::RuntimeError(
            ErrInvalidPicture,
            QStringLiteral("Die Datei %1 ist kein lesbares Bild (%2).").arg(shownName(path), why));
    };
    const BitmapHeader bitmap = readBitmapHeader(content.bytes);
    if (linesMissing(bitmap, content.bytes.size()))
        throw unreadable(QStringLiteral("Bildzeilen fehlen"));
    // The decoder's own limit, for files whose header tells no size or a false one.
    QImageReader::setAllocationLimit(int(MaxPicturePixels * 8 / (1024 * 1024)));
    QImage picture = reader.read();
    if (picture.isNull())
        throw unreadable(reader.errorString());
    picture = readyForWorkspace(std::move(picture), path);
    widenShortChannels(picture, bitmap);
    return picture;
}

QStringList readablePictureSuffixes() {
    QStringList suffixes{QStringLiteral("dib")}; // a BMP, told by its content
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        suffixes << QString::fromLatin1(format).toLower();
    suffixes.sort();
    suffixes.removeDuplicates();
    return suffixes;
}

QImage toWorkspacePicture(QImage picture) {
    return readyForWorkspace(std::move(picture), {});
}

} // namespace imaging
