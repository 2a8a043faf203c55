/*
 * Keeps the program's picture as a 24-bit BGR buffer with 4-byte-aligned scan lines and moves
 * pixels in and out of it through platform blits. Create clears the old state, makes the MemoryDC
 * and then has CreateDIB fill the header and allocate the memory; ClearUp undoes all of it and is
 * also what the destructor runs. The header keeps the requested size even when Create fails, so
 * code that reads pixels checks m_bits instead. hdc() hands out the MemoryDC only while a buffer
 * exists, and view() describes the same memory to the blits.
 */
#include "cDIBSection.h"

#include "MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTime>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

// A device context whose pixels are fetched from the owner on each call, so it follows whatever
// buffer the owner holds at that moment. The owner keeps it in m_memoryDC, so it never outlives
// the reference it holds.
class cDIBSection::MemoryDC final : public platform::DeviceContext {
public:
    explicit MemoryDC(const cDIBSection &owner) : m_owner(owner) {}
    platform::PixelView pixels() override { return m_owner.view(); }

private:
    const cDIBSection &m_owner;
};

namespace {

std::int32_t checkedInt32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw std::overflow_error("Überlauf");
    return std::int32_t(v);
}

std::int32_t scanLineBytes(std::int32_t width) {
    // Three bytes per pixel rounded up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16
    // bytes, and width 4 gives 15, masked to 12.
    return checkedInt32(3 * std::int64_t(width) + 3) & ~3;
}

} // namespace

cDIBSection::cDIBSection() = default;

cDIBSection::~cDIBSection() {
    ClearUp();
}

std::int32_t cDIBSection::BytesPerScanLine() const {
    return scanLineBytes(m_header.biWidth);
}

bool cDIBSection::CreateDIB(platform::DeviceContext *, std::int32_t lWidth, std::int32_t lHeight,
                            std::uintptr_t &hDib) {
    m_header = {};
    m_header.biSize = 40;
    m_header.biWidth = lWidth;
    m_header.biHeight = lHeight;
    m_header.biPlanes = 1;
    m_header.biBitCount = 24;
    // This size is computed, and may throw, before the width and height are checked, so hDib is
    // left untouched when it throws.
    const std::int32_t imageSize = checkedInt32(std::int64_t(BytesPerScanLine()) * lHeight);
    m_header.biSizeImage = std::uint32_t(imageSize);

    hDib = 0;
    if (lWidth <= 0 || lHeight <= 0)
        return false;
    if (!m_section.allocate(size_t(imageSize)))
        return false;
    std::uint8_t *bits = m_section.data();
    m_bits = bits;
    hDib = reinterpret_cast<std::uintptr_t>(bits);
    return true;
}

bool cDIBSection::Create(std::int32_t lWidth, std::int32_t lHeight) {
    ClearUp();
    // The DC is made before CreateDIB runs, and it is dropped on both failure and throw, so a
    // failed Create leaves no DC behind.
    m_memoryDC = std::make_unique<MemoryDC>(*this);
    try {
        if (CreateDIB(m_memoryDC.get(), lWidth, lHeight, m_hDib))
            return true;
    } catch (...) {
        m_memoryDC.reset();
        throw;
    }
    m_memoryDC.reset();
    return false;
}

void cDIBSection::ClearUp() {
    // The DC goes first because its pixels() reads the owner's buffer.
    m_memoryDC.reset();
    m_section.release();
    m_hDib = 0;
    m_bits = nullptr;
}

platform::DeviceContext *cDIBSection::hdc() {
    return m_hDib ? m_memoryDC.get() : nullptr;
}

platform::PixelView cDIBSection::view() const {
    if (!m_bits)
        return {};
    return {m_bits, m_header.biWidth, m_header.biHeight, BytesPerScanLine(),
            platform::PixelLayout::Bgr24BottomUp};
}

void cDIBSection::CreateFromPicture(const QImage &picThis) {
    if (!Create(picThis.width(), picThis.height()))
        return;
    // Read in place: a device context over the picture would detach (copy) it first.
    const QImage converted = platform::constViewOf(picThis).isNull()
                                 ? picThis.convertToFormat(QImage::Format_RGB32)
                                 : picThis;
    platform::BitBlt(view(), 0, 0, width(), Height(), platform::constViewOf(converted), 0, 0);
}

void cDIBSection::CreateFromPicture(const QPixmap &picThis) {
    CreateFromPicture(picThis.toImage());
}

void cDIBSection::LoadPictureBlt(platform::DeviceContext *lHDC, std::int32_t lSrcLeft,
                                 std::int32_t lSrcTop, std::int32_t lSrcWidth,
                                 std::int32_t lSrcHeight, std::uint32_t eRop) {
    // A negative width or height stands for this buffer's full size; pixels are copied from lHDC
    // into this buffer at 0,0.
    platform::BitBlt(hdc(), 0, 0, lSrcWidth < 0 ? width() : lSrcWidth,
                     lSrcHeight < 0 ? Height() : lSrcHeight, lHDC, lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::PaintPicture(platform::DeviceContext *lHDC, std::int32_t lDestLeft,
                               std::int32_t lDestTop, std::int32_t lDestWidth,
                               std::int32_t lDestHeight, std::int32_t lSrcLeft,
                               std::int32_t lSrcTop, std::uint32_t eRop) {
    // Works like LoadPictureBlt in reverse: this buffer is the source, and a negative size again
    // means its full width or height.
    platform::BitBlt(lHDC, lDestLeft, lDestTop, lDestWidth < 0 ? width() : lDestWidth,
                     lDestHeight < 0 ? Height() : lDestHeight, hdc(), lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::RandomiseBits(bool bGray) {
    if (!m_bits)
        return;
    // The seed is whole seconds since midnight, so calls made within the same second produce the
    // same pattern.
    std::mt19937 generator(std::uint32_t(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    std::uniform_real_distribution<float> rnd(0.0f, 1.0f);
    // A uniform value in [0, 1] scaled by 255 and rounded, which gives 0..255.
    auto next = [&] { return std::uint8_t(std::lrint(rnd(generator) * 255.0)); };

    const std::int32_t stride = BytesPerScanLine();
    // This is the offset of the last pixel's first byte; for width 4 it is 9, so x steps 0, 3, 6,
    // 9 and the padding bytes are never written.
    const std::int32_t xEnd = (width() - 1) * 3;
    if (bGray) {
        for (std::int32_t y = 0; y < Height(); ++y) {
            std::uint8_t *line = m_bits + std::int64_t(y) * stride;
            for (std::int32_t x = 0; x <= xEnd; x += 3)
                line[x] = line[x + 1] = line[x + 2] = next();
        }
    } else {
        // Walks column by column; blue is set to 0 and only green and red are random.
        for (std::int32_t x = 0; x <= xEnd; x += 3) {
            for (std::int32_t y = 0; y < Height(); ++y) {
                std::uint8_t *pixel = m_bits + std::int64_t(y) * stride + x;
                pixel[0] = 0;
                pixel[1] = next();
                pixel[2] = next();
            }
        }
    }
}

bool cDIBSection::CopyToClipboard(bool bAsDIB) {
    // A clipboard exists only under a QGuiApplication, so in a console application this returns
    // false.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        return false;
    if (bAsDIB) {
        platform::MsgBox(QStringLiteral(
            "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!"));
        return false;
    }
    if (width() <= 0 || Height() <= 0)
        return false;
    platform::ImageDC bitmap(QImage(width(), Height(), QImage::Format_RGB32));
    // The image is filled black first so that no pixel is left uninitialised after the blit, which
    // uses the default full size at 0,0.
    bitmap.image().fill(Qt::black);
    PaintPicture(&bitmap);
    clipboard->setImage(bitmap.image());
    return true;
}
