/*
 * Copies rectangles of pixels between views in two layouts, 32-bit Xrgb32TopDown (backed by
 * QImage) and 24-bit Bgr24BottomUp. Each copy combines bytes with one of five raster operations.
 * viewOf() and constViewOf() wrap only 32-bit QImage formats, and ImageDC converts other formats
 * to RGB32 so its image always qualifies. The view-level BitBlt clips both rectangles, converts
 * each source row into a temporary buffer in the destination's layout, then applies the operation.
 * The DeviceContext overload additionally reports the clipped target area through changed().
 */
#include "DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// All three formats use 4 bytes per pixel, so one view layout covers them.
bool isXrgb(QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

// Brings one row segment of n pixels into the destination's layout.
void convertRow(std::uint8_t *out, PixelLayout outLayout, const std::uint8_t *in,
                PixelLayout inLayout, int n) {
    // Same layout means a straight copy of 3 or 4 bytes per pixel.
    if (outLayout == inLayout) {
        std::memcpy(out, in, size_t(n) * (outLayout == PixelLayout::Bgr24BottomUp ? 3 : 4));
    } else if (outLayout == PixelLayout::Xrgb32TopDown) {
        for (int i = 0; i < n; ++i, out += 4, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    } else {
        // The fourth byte is dropped when going to the 24-bit layout.
        for (int i = 0; i < n; ++i, out += 3, in += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

template <typename Op> void combine(std::uint8_t *dst, const std::uint8_t *src, size_t n, Op op) {
    for (size_t i = 0; i < n; ++i)
        dst[i] = op(dst[i], src[i]);
}

// Works byte by byte, so it suits either layout; returns false for an operation it does not know.
bool applyRop(std::uint8_t *dst, const std::uint8_t *src, size_t bytes, std::uint32_t rop) {
    switch (rop) {
    case SRCCOPY:
        std::memmove(dst, src, bytes);
        return true;
    case SRCPAINT:
        combine(dst, src, bytes,
                [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d | s); });
        return true;
    case SRCAND:
        combine(dst, src, bytes,
                [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d & s); });
        return true;
    case SRCINVERT:
        combine(dst, src, bytes,
                [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d ^ s); });
        return true;
    case NOTSRCCOPY:
        // NOTSRCCOPY ignores the destination and writes the inverted source.
        combine(dst, src, bytes, [](std::uint8_t, std::uint8_t s) { return std::uint8_t(~s); });
        return true;
    default:
        return false;
    }
}

bool knownRop(std::uint32_t rop) {
    // A zero-length call touches no memory and only tests whether the switch knows the operation.
    std::uint8_t probe = 0;
    return applyRop(&probe, &probe, 0, rop);
}

} // namespace

PixelView viewOf(QImage &image) {
    // Other formats and null images give a null view, which BitBlt rejects.
    if (!isXrgb(image.format()) || image.isNull())
        return {};
    return {image.bits(), image.width(), image.height(), image.bytesPerLine(),
            PixelLayout::Xrgb32TopDown};
}

PixelView constViewOf(const QImage &image) {
    if (!isXrgb(image.format()) || image.isNull())
        return {};
    // PixelView holds a non-const pointer, hence the cast.
    return {const_cast<std::uint8_t *>(image.constBits()), image.width(), image.height(),
            image.bytesPerLine(), PixelLayout::Xrgb32TopDown};
}

// Any other format is converted to RGB32, so viewOf() on a non-null image always yields a view.
ImageDC::ImageDC(QImage image)
    : m_image(isXrgb(image.format()) ? std::move(image)
                                     : image.convertToFormat(QImage::Format_RGB32)) {}

bool BitBlt(const PixelView &dst, int x, int y, int w, int h, const PixelView &src, int sx, int sy,
            std::uint32_t rop) {
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0 || !knownRop(rop))
        return false;

    // Clip against the source, then the destination, moving both origins together.
    auto clip = [&](int &origin, int &other, int &extent, int limit) {
        if (origin < 0) {
            extent += origin;
            other -= origin;
            origin = 0;
        }
        extent = std::min(extent, limit - origin);
    };
    clip(sx, x, w, src.width);
    clip(sy, y, h, src.height);
    // Clipping the destination shifts the source origin by the same amount, keeping pixels
    // aligned.
    clip(x, sx, w, dst.width);
    clip(y, sy, h, dst.height);
    if (w <= 0 || h <= 0)
        return false;

    const int outBpp = dst.bytesPerPixel();
    const int inBpp = src.bytesPerPixel();
    const size_t rowBytes = size_t(w) * outBpp;
    // Each row is converted into this buffer before it is written, so horizontal overlap within
    // one row cannot corrupt it.
    std::vector<std::uint8_t> temp(rowBytes);

    // Within one picture the blocks may overlap: when moving down, walk rows from the
    // bottom so that each source row is read before it is overwritten.
    const bool backwards = dst.bits == src.bits && y > sy;
    for (int i = 0; i < h; ++i) {
        const int r = backwards ? h - 1 - i : i;
        const std::uint8_t *in = src.row(sy + r) + size_t(sx) * inBpp;
        std::uint8_t *out = dst.row(y + r) + size_t(x) * outBpp;
        convertRow(temp.data(), dst.layout, in, src.layout, w);
        applyRop(out, temp.data(), rowBytes, rop);
    }
    return true;
}

bool BitBlt(DeviceContext *dst, int x, int y, int w, int h, DeviceContext *src, int sx, int sy,
            std::uint32_t rop) {
    // A null context fails rather than crashing.
    if (!dst || !src)
        return false;
    const PixelView d = dst->pixels();
    if (!BitBlt(d, x, y, w, h, src->pixels(), sx, sy, rop))
        return false;
    // Uses the caller's original rectangle clipped only to the destination, since the view
    // overload clipped its own copies of x, y, w and h.
    dst->changed(QRect(x, y, w, h).intersected(QRect(0, 0, d.width, d.height)));
    return true;
}

} // namespace platform
