#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

namespace platform {

// Raster operations understood by BitBlt (the values the Windows API used).
enum RasterOp : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    NOTSRCCOPY = 0x00330008,
};

enum class PixelLayout {
    Bgr24BottomUp, // 3 bytes a pixel, rows padded to 4 bytes, bottom row first
    Xrgb32TopDown, // QImage::Format_RGB32: 4 bytes a pixel (B, G, R, X in memory)
};

// Non-owning view of pixel memory. Row numbers count from the top of the picture.
struct PixelView {
    std::uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    PixelLayout layout = PixelLayout::Xrgb32TopDown;

    bool isNull() const { return bits == nullptr || width <= 0 || height <= 0; }
    std::uint8_t *row(int y) const {
        const int line = layout == PixelLayout::Bgr24BottomUp ? height - 1 - y : y;
        return bits + qsizetype(line) * stride;
    }
    int bytesPerPixel() const { return layout == PixelLayout::Bgr24BottomUp ? 3 : 4; }
};

// A view of a QImage in Format_RGB32 (or ARGB32, whose alpha is then ignored).
// Other formats yield a null view; convert first.
PixelView viewOf(QImage &image);
// Read-only view of an image: the pixels must not be written through it.
PixelView constViewOf(const QImage &image);

// The stand-in for a device context: something pixels can be copied into and out of.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    virtual PixelView pixels() = 0;
    // Called after a transfer wrote into this context, with the rectangle written.
    virtual void changed(const QRect &) {}
};

// A device context over an image that it owns (Format_RGB32).
class ImageDC final : public DeviceContext {
public:
    ImageDC() = default;
    explicit ImageDC(QImage image);
    PixelView pixels() override { return viewOf(m_image); }
    const QImage &image() const { return m_image; }
    QImage &image() { return m_image; }

private:
    QImage m_image;
};

// Copies a w × h block 1:1 from (sx, sy) of src to (x, y) of dst, clipped to both
// pictures. Returns false when nothing could be transferred (null views, an empty
// or fully clipped block, or an unknown raster operation).
bool BitBlt(const PixelView &dst, int x, int y, int w, int h, const PixelView &src, int sx, int sy,
            std::uint32_t rop = SRCCOPY);
bool BitBlt(DeviceContext *dst, int x, int y, int w, int h, DeviceContext *src, int sx, int sy,
            std::uint32_t rop = SRCCOPY);

} // namespace platform
