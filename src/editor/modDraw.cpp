/*
 * Performs the paint tools' pixel work on a Surface: colour conversion between the program's
 * 0x00BBGGRR and the surface's words, pen dots, the pipette and a scanline flood fill. Each
 * drawing call returns the PixelRect it changed, and unite grows such rects so a caller can
 * repaint only that area. Pen dots are delegated to shapes::drawLine.
 */
#include "modDraw.h"

#include "tools/Shapes.h"

#include <algorithm>
#include <vector>

namespace modDraw {

void PixelRect::unite(const PixelRect &other) {
    // An empty rect is ignored, so a default {0,0,0,0} never drags the union towards the origin.
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

bool ClearTools(ToolFlags &tools) {
    tools = {false, false, false, false};
    // The result is always true.
    return true;
}

std::uint32_t toSurfaceColour(std::uint32_t bgr) {
    // Swaps the red and blue bytes and makes the pixel opaque. For example, 0x000000FF becomes
    // 0xFFFF0000.
    return 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

std::uint32_t fromSurfaceColour(std::uint32_t pixel) {
    return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}

PixelRect setDot(const Surface &surface, int x, int y, int width, std::uint32_t colour) {
    // A dot is a line of length 0.
    return shapes::drawLine(surface, x, y, x, y, width, colour);
}

std::optional<std::uint32_t> PickColor(const Surface &surface, int x, int y, int button,
                                       std::uint32_t &colourL, std::uint32_t &colourR) {
    if (!surface.contains(x, y))
        return std::nullopt;
    const std::uint32_t colour = fromSurfaceColour(surface.line(y)[x]);
    (button == 1 ? colourL : colourR) = colour;
    return colour;
}

PixelRect FloodFillAt(const Surface &surface, int x, int y, std::uint32_t colour) {
    if (!surface.contains(x, y))
        return {};
    const std::uint32_t target = surface.line(y)[x];
    // Only the low 24 bits are compared. Filling with the target colour would leave every pixel
    // matching, so the search would never end.
    if ((target & 0xFFFFFF) == (colour & 0xFFFFFF))
        return {};
    // A seed is a stretch of a line next to a run just filled on the line before it (in the
    // direction dy). Its runs are filled and searched onward; backwards only where they
    // reach past that run, since the rest behind them is filled already.
    struct Seed {
        int left, right, y, dy;
    };
    auto isTarget = [target](const std::uint32_t *line, int px) {
        return ((line[px] ^ target) & 0xFFFFFF) == 0;
    };
    // One seed scans the clicked line and moves down. The other starts on the line above and moves
    // up.
    std::vector<Seed> stack{{x, x, y, 1}, {x, x, y - 1, -1}};
    PixelRect changed;
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        if (seed.y < 0 || seed.y >= surface.height)
            continue;
        std::uint32_t *line = surface.line(seed.y);
        int px = seed.left;
        while (px <= seed.right) {
            if (!isTarget(line, px)) {
                ++px;
                continue;
            }
            int start = px;
            // A run can extend past the seed's stretch on either side, up to the surface edges.
            while (start > 0 && isTarget(line, start - 1))
                --start;
            int end = px;
            while (end + 1 < surface.width && isTarget(line, end + 1))
                ++end;
            std::fill(line + start, line + end + 1, colour);
            changed.unite({start, seed.y, end + 1, seed.y + 1});
            stack.push_back({start, end, seed.y + seed.dy, seed.dy});
            // The parts of the run beyond the seed's stretch were never checked on the line it
            // came from, so they are sent back that way.
            if (start < seed.left)
                stack.push_back({start, seed.left - 1, seed.y - seed.dy, -seed.dy});
            if (end > seed.right)
                stack.push_back({seed.right + 1, end, seed.y - seed.dy, -seed.dy});
            // Pixel end + 1 is either past the edge or not the target, so the scan resumes after
            // it.
            px = end + 2;
        }
    }
    return changed;
}

} // namespace modDraw
