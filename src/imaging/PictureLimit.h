#pragma once

#include <cstdint>

// The largest picture the program makes: a side as long as a capture size may be, and no
// more than 1 GiB of pixel data (three bytes a pixel), far beyond any screen.
inline constexpr std::int32_t MaxPictureSide = 65535;
inline constexpr std::int64_t MaxPictureBytes = std::int64_t(1) << 30;

inline constexpr bool isWithinPictureLimit(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height * 3 <= MaxPictureBytes;
}
