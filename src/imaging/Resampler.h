#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// 24-bit blue, green, red pixels on scan lines of `stride` bytes. Line 0 is the first in
// memory; which way up the picture is does not matter to the resampler.
struct Bgr24Lines {
    std::uint8_t *bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0;
};

struct ResampleOptions {
    // 0: both cores for destinations of a million pixels or more, else one thread.
    int threads = 0;
    // False keeps to the portable code even where the processor has AVX2.
    bool vectorised = true;
};

// Fills `to` with the bilinear resampling of `from`; the bytes after 3 × width on each
// destination line are left as they are. Sources one pixel wide or high use their single
// column or line as its own neighbour. Nothing happens when either picture is empty.
void resampleBilinear(const Bgr24Lines &from, const Bgr24Lines &to,
                      const ResampleOptions &options = {});

} // namespace imaging
