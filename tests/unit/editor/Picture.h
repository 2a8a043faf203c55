#pragma once

// A small picture for the paint tools' tests, drawn as text: '#' black, '.' white, 'r' red.
// Its surface may leave a frame of `guard` pixels around it, so that the stride is longer than
// a line and writes past any edge show in rows().

#include "modDraw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testPicture {

constexpr std::uint32_t White = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFFF0000;

struct Picture {
    int width, height, guard = 0;
    std::vector<std::uint32_t> pixels;

    explicit Picture(const std::vector<std::string> &rows)
        : width(int(rows.front().size())), height(int(rows.size())) {
        for (const std::string &row : rows)
            for (char c : row)
                pixels.push_back(c == '#' ? Black : c == 'r' ? Red : White);
    }
    // A surface of w × h in `colour`, framed by `guard` red pixels on every side.
    Picture(int w, int h, std::uint32_t colour, int frame = 0)
        : width(w + 2 * frame), height(h + 2 * frame), guard(frame),
          pixels(std::size_t(width) * height, Red) {
        for (int y = frame; y < frame + h; ++y)
            for (int x = frame; x < frame + w; ++x)
                at(x, y) = colour;
    }
    std::uint32_t &at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    modDraw::Surface surface() {
        return {&at(guard, guard), width - 2 * guard, height - 2 * guard, width};
    }
    // The whole picture, frame included.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[std::size_t(y) * width + x];
                row += p == Black ? '#' : p == Red ? 'r' : p == White ? '.' : '?';
            }
            out.push_back(row);
        }
        return out;
    }
};

// `rows` inside a red frame of `guard` pixels: what a framed picture should show.
inline std::vector<std::string> framed(const std::vector<std::string> &rows, int guard) {
    const std::string edge(rows.front().size() + 2 * guard, 'r'), side(guard, 'r');
    std::vector<std::string> out(guard, edge);
    for (const std::string &row : rows)
        out.push_back(side + row + side);
    out.insert(out.end(), guard, edge);
    return out;
}

} // namespace testPicture
