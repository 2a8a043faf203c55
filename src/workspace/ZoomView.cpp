/*
 * Rounds the zoomable view's sizes and positions in double arithmetic, half to even through
 * platform::roundHalfEven, before narrowing to integers.
 */
#include "ZoomView.h"

#include "PictureFile.h"
#include "PictureLimit.h"
#include "Screen.h"

#include <algorithm>
#include <limits>

namespace zoom {

std::int32_t scaledSize(std::int32_t percent, std::int32_t base) {
    // For example 150 % of 641 is 961.5, which rounds to the even 962.
    return std::int32_t(platform::roundHalfEven(double(percent) * double(base) / 100.0));
}

std::int16_t scrollMaximum(std::int32_t picturePixels, int twipsPerPixel) {
    const long v = platform::roundHalfEven(double(picturePixels) -
                                           double(ViewportTwips) / double(twipsPerPixel));
    // The clamp keeps a very large side from wrapping when narrowed to 16 bits.
    return std::int16_t(std::clamp<long>(v, std::numeric_limits<std::int16_t>::min(),
                                         std::numeric_limits<std::int16_t>::max()));
}

std::int32_t grabOffset(double position) {
    return std::int32_t(platform::roundHalfEven(position));
}

std::int32_t draggedPosition(std::int32_t framePosition, double mousePosition, std::int32_t grab) {
    // With the frame at 40, the mouse at 12.5 and a grab of 10, the sum is 42.5, which rounds to
    // the even 42.
    return std::int32_t(platform::roundHalfEven(double(framePosition) + mousePosition - grab));
}

QString labelText(int percent, std::int32_t width, std::int32_t height) {
    return QString::number(percent) + QStringLiteral(" %  ") + QString::number(width) +
           QStringLiteral(" px * ") + QString::number(height) + QStringLiteral(" px ");
}

QString longestLabelText() {
    // The height is the picture pixel limit divided by the widest side, so both numbers of the
    // read-out are at their largest.
    constexpr std::int32_t height = std::int32_t(imaging::MaxPicturePixels / MaxPictureSide);
    return labelText(200, scaledSize(200, MaxPictureSide), scaledSize(200, height));
}

} // namespace zoom
