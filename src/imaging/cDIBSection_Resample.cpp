#include "cDIBSection.h"

#include <cmath>

std::unique_ptr<cDIBSection> cDIBSection::Resample(std::int32_t lNewHeight,
                                                   std::int32_t lNewWidth) const {
    auto result = std::make_unique<cDIBSection>();
    try {
        if (!result->Create(lNewWidth, lNewHeight))
            return nullptr;
    } catch (const std::overflow_error &) {
        return nullptr;
    }
    if (lNewWidth == width() && lNewHeight == Height())
        result->LoadPictureBlt(const_cast<cDIBSection *>(this)->hdc());
    else
        ResampleBilinear(*result);
    return result;
}

// Literal form of the bilinear mapping; see the resampling tests for its rules.
void cDIBSection::ResampleBilinear(cDIBSection &destination) const {
    const std::int32_t sw = width(), sh = Height();
    const std::int32_t dw = destination.width(), dh = destination.Height();
    if (!m_bits || !destination.m_bits)
        return;
    const float xScale = float(double(sw - 1) / dw);
    const float yScale = float(double(sh - 1) / dh);
    const std::int32_t sStride = BytesPerScanLine(), dStride = destination.BytesPerScanLine();
    for (std::int32_t y = 0; y < dh; ++y) {
        const float yPos = yScale * float(y);
        const std::int32_t y0 = std::int32_t(std::floor(yPos));
        const float fy = yPos - float(y0);
        const std::int32_t y1 = sh > 1 ? y0 + 1 : y0;
        const std::uint8_t *line0 = m_bits + std::int64_t(y0) * sStride;
        const std::uint8_t *line1 = m_bits + std::int64_t(y1) * sStride;
        std::uint8_t *out = destination.m_bits + std::int64_t(y) * dStride;
        for (std::int32_t x = 0; x < dw; ++x) {
            const float xPos = xScale * float(x);
            const std::int32_t x0 = std::int32_t(std::floor(xPos));
            const float fx = xPos - float(x0);
            const std::int32_t x1 = sw > 1 ? x0 + 1 : x0;
            double v[6];
            for (int k = 0; k < 6; ++k) {
                const std::int32_t byte = (k < 3 ? 3 * x0 : 3 * x1 - 3) + k;
                v[k] = std::nearbyint((1.0 - double(fy)) * double(float(line0[byte])) +
                                      double(fy) * double(float(line1[byte])));
            }
            for (int c = 0; c < 3; ++c) {
                double o = std::nearbyint((1.0 - double(fx)) * v[c] + double(fx) * v[c + 3]);
                out[3 * x + c] = std::uint8_t(o < 0 ? 0 : (o > 255 ? 255 : o));
            }
        }
    }
}
