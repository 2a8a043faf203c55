/*
 * Resizes a cDIBSection into another one. Resample makes a new buffer of the wanted size and fills
 * it through ResampleInto. That call blits when the sizes match and otherwise passes both buffers,
 * as plain line descriptions, to imaging::resampleBilinear with the default options.
 */
#include "cDIBSection.h"

#include "Resampler.h"

#include <stdexcept>

namespace {

imaging::Bgr24Lines linesOf(const cDIBSection &dib) {
    return {dib.DIBSectionBitsPtr(), dib.width(), dib.Height(), dib.BytesPerScanLine()};
}

} // namespace

std::unique_ptr<cDIBSection> cDIBSection::Resample(std::int32_t lNewHeight,
                                                   std::int32_t lNewWidth) const {
    auto result = std::make_unique<cDIBSection>();
    try {
        // An overflowing size becomes null like any other failed Create; other exceptions still
        // propagate.
        if (!result->Create(lNewWidth, lNewHeight))
            return nullptr;
    } catch (const std::overflow_error &) {
        return nullptr;
    }
    // Its result needs no check here, because both buffers are non-empty and distinct.
    ResampleInto(*result);
    return result;
}

bool cDIBSection::ResampleInto(cDIBSection &destination) const {
    if (!m_bits || !destination.m_bits || &destination == this)
        return false;
    if (destination.width() == width() && destination.Height() == Height())
        destination.LoadPictureBlt(const_cast<cDIBSection *>(this)->hdc());
    else
        ResampleBilinear(destination);
    return true;
}

void cDIBSection::ResampleBilinear(cDIBSection &destination) const {
    imaging::resampleBilinear(linesOf(*this), linesOf(destination));
}
