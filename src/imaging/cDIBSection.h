#pragma once

#include "DeviceContext.h"
#include "PixelMemory.h"

#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <memory>

// Header of the buffer, laid out as the bitmap file format expects it.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// The program's in-memory picture: 24-bit BGR, scan lines padded to 4 bytes and stored
// bottom-up, addressable in place. Copies in and out go through device contexts.
class cDIBSection {
public:
    cDIBSection();
    ~cDIBSection();
    cDIBSection(const cDIBSection &) = delete;
    cDIBSection &operator=(const cDIBSection &) = delete;

    // Throws std::overflow_error when a scan line or the image size leaves the 32-bit range.
    bool Create(std::int32_t lWidth, std::int32_t lHeight);
    bool CreateDIB(platform::DeviceContext *lHDC, std::int32_t lWidth, std::int32_t lHeight,
                   std::uintptr_t &hDib);
    void CreateFromPicture(const QImage &picThis);
    void CreateFromPicture(const QPixmap &picThis);

    std::int32_t BytesPerScanLine() const;
    std::int32_t width() const { return m_header.biWidth; }
    std::int32_t Height() const { return m_header.biHeight; }
    const BITMAPINFOHEADER &header() const { return m_header; }

    void LoadPictureBlt(platform::DeviceContext *lHDC, std::int32_t lSrcLeft = 0,
                        std::int32_t lSrcTop = 0, std::int32_t lSrcWidth = -1,
                        std::int32_t lSrcHeight = -1, std::uint32_t eRop = platform::SRCCOPY);
    void PaintPicture(platform::DeviceContext *lHDC, std::int32_t lDestLeft = 0,
                      std::int32_t lDestTop = 0, std::int32_t lDestWidth = -1,
                      std::int32_t lDestHeight = -1, std::int32_t lSrcLeft = 0,
                      std::int32_t lSrcTop = 0, std::uint32_t eRop = platform::SRCCOPY);

    // Null while empty.
    platform::DeviceContext *hdc();
    std::uintptr_t hDib() const { return m_hDib; }
    std::uint8_t *DIBSectionBitsPtr() const { return m_bits; }
    // The pixels as the platform's blits see them; null view while empty.
    platform::PixelView view() const;

    void RandomiseBits(bool bGray = false);
    void ClearUp();

    // A bilinear copy of lNewWidth × lNewHeight pixels (height first), or null when
    // that buffer cannot be made. The source is left unchanged.
    std::unique_ptr<cDIBSection> Resample(std::int32_t lNewHeight, std::int32_t lNewWidth) const;
    // The same into a buffer that already has the wanted size, so that repeated zooming
    // can reuse it. False when either buffer is empty or both are this one.
    bool ResampleInto(cDIBSection &destination) const;

    bool CopyToClipboard(bool bAsDIB = true);

private:
    class MemoryDC;
    void ResampleBilinear(cDIBSection &destination) const;

    platform::PixelMemory m_section; // the pixel memory ("DIB section")
    std::uintptr_t m_hDib = 0;
    std::unique_ptr<MemoryDC> m_memoryDC;
    std::uint8_t *m_bits = nullptr;
    BITMAPINFOHEADER m_header;
};
