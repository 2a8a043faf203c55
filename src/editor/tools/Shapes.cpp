#include "Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace shapes {

namespace {

// Squares of doubled coordinates times squared lengths outgrow 64 bits for far-away points.
__extension__ typedef __int128 Wide;

// A stretch of one pixel line, right one past it.
struct Run {
    int left = 0, right = 0;

    bool isEmpty() const { return right <= left; }
    Run operator&(const Run &other) const {
        return {std::max(left, other.left), std::min(right, other.right)};
    }
};

// Lines are painted as runs; `paint(line, left, right, y)` does the pixel work, the canvas
// clips and keeps count of what was written.
template <class Paint> struct Canvas {
    const Surface &surface;
    Paint paint;
    PixelRect changed{};

    // The surface's lines from `top` to `bottom` (included) that exist.
    int firstLine(long long top) const { return int(std::max<long long>(top, 0)); }
    int endLine(long long bottom) const {
        return int(std::min<long long>(bottom + 1, surface.height));
    }
    void run(int y, Run r) {
        r = r & Run{0, surface.width};
        if (r.isEmpty() || y < 0 || y >= surface.height)
            return;
        paint(surface.line(y), r.left, r.right, y);
        changed.unite({r.left, y, r.right, y + 1});
    }
};

auto fillWith(std::uint32_t colour) {
    return [colour](std::uint32_t *line, int left, int right, int) {
        std::fill(line + left, line + right, colour);
    };
}

// Points and widths further out lie far past any picture; keeping them this near keeps the
// exact arithmetic below within 64 bits (128 for the squared products).
constexpr int Far = 1 << 24;
int nearby(int v) {
    return std::clamp(v, -Far, Far);
}

long long floorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Width 1: for each step along the longer axis the nearest pixel on the other, worked out
// afresh each time (no running error, so the first visited pixel may lie anywhere).
template <class Paint> void thinLine(Canvas<Paint> &canvas, int x0, int y0, int x1, int y1) {
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
    // Only the steps whose pixels may lie on the surface.
    const int along = steep ? canvas.surface.height : canvas.surface.width;
    const int across = steep ? canvas.surface.width : canvas.surface.height;
    long long from = std::max<long long>(x0, 0), to = std::min<long long>(x1, along - 1);
    if (dy != 0) {
        // The steps where the line is between -1 and `across` on the other axis, widened
        // by one for rounding.
        const double a = x0 + double(-1 - y0) * double(dx) / double(dy);
        const double b = x0 + double(across - y0) * double(dx) / double(dy);
        from = std::max<long long>(from, (long long)std::floor(std::min(a, b)) - 1);
        to = std::min<long long>(to, (long long)std::ceil(std::max(a, b)) + 1);
    } else if (y0 < 0 || y0 >= across) {
        return;
    }
    for (long long x = from; x <= to; ++x) {
        const long long y = dx == 0 ? y0 : y0 + floorDiv(2 * (x - x0) * dy + dx, 2 * dx);
        if (y < 0 || y >= across)
            continue;
        if (steep)
            canvas.run(int(x), {int(y), int(y) + 1});
        else
            canvas.run(int(y), {int(x), int(x) + 1});
    }
}

// Wider: the capsule around the segment between the pen dots' centres. Coordinates are
// doubled so that centres (dots of odd widths sit on a pixel's centre, even ones on its
// corner) and the radius are whole numbers.
class Capsule {
public:
    Capsule(int x0, int y0, int x1, int y1, int width)
        : m_ax(2LL * x0 + (width & 1)), m_ay(2LL * y0 + (width & 1)), m_dx(2LL * (x1 - x0)),
          m_dy(2LL * (y1 - y0)), m_r(width), m_len2(m_dx * m_dx + m_dy * m_dy) {}

    long long top() const { return floorDiv(std::min(m_ay, m_ay + m_dy) - m_r, 2); }
    long long bottom() const { return floorDiv(std::max(m_ay, m_ay + m_dy) + m_r, 2); }

    // Whether the centre of pixel (x, y) lies strictly within the radius of the segment.
    bool contains(long long x, long long y) const {
        const long long wx = 2 * x + 1 - m_ax, wy = 2 * y + 1 - m_ay;
        const long long t = wx * m_dx + wy * m_dy;
        const long long r2 = m_r * m_r;
        if (t <= 0)
            return wx * wx + wy * wy < r2;
        if (t >= m_len2) {
            const long long bx = wx - m_dx, by = wy - m_dy;
            return bx * bx + by * by < r2;
        }
        const Wide cross = Wide(wx) * m_dy - Wide(wy) * m_dx;
        return cross * cross < Wide(r2) * m_len2;
    }

    // The pixels of line y inside, limited to [0, width): worked out in floating point a
    // little wide, then settled pixel by pixel at the ends with the exact test.
    Run run(int y, int width) const {
        const double yc = 2.0 * y + 1;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto take = [&](double a, double b) {
            if (a < b)
                lo = std::min(lo, a), hi = std::max(hi, b);
        };
        const double r = double(m_r);
        for (const long long end : {0, 1}) {
            const double cx = double(m_ax + end * m_dx), cy = double(m_ay + end * m_dy);
            const double h2 = r * r - (yc - cy) * (yc - cy);
            if (h2 > 0)
                take(cx - std::sqrt(h2), cx + std::sqrt(h2));
        }
        if (m_len2 > 0) {
            // Between the ends: 0 < (P - A)·D < |D|² and |(P - A) × D| < r |D|.
            double a = -HUGE_VAL, b = HUGE_VAL;
            auto within = [&](double k, double c, double from, double to) {
                // from < k x + c < to
                if (k == 0) {
                    if (!(from < c && c < to))
                        a = HUGE_VAL, b = -HUGE_VAL;
                    return;
                }
                const double u = (from - c) / k, v = (to - c) / k;
                a = std::max(a, std::min(u, v)), b = std::min(b, std::max(u, v));
            };
            const double dx = double(m_dx), dy = double(m_dy), wy = yc - double(m_ay);
            const double len = std::sqrt(double(m_len2));
            within(dx, -double(m_ax) * dx + wy * dy, 0, double(m_len2));
            within(dy, -double(m_ax) * dy - wy * dx, -r * len, r * len);
            take(a, b);
        }
        if (lo > hi)
            return {};
        // Centres x' = 2x + 1 from lo to hi, a doubled unit of slack either side.
        long long left = (long long)std::floor((lo - 1) / 2) - 1;
        long long right = (long long)std::ceil((hi - 1) / 2) + 1;
        left = std::max<long long>(left, 0);
        right = std::min<long long>(right, width - 1LL);
        while (left <= right && !contains(left, y))
            ++left;
        while (right >= left && !contains(right, y))
            --right;
        return {int(left), int(right + 1)};
    }

private:
    long long m_ax, m_ay, m_dx, m_dy, m_r, m_len2;
};

template <class Paint>
PixelRect strokeLine(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                     Paint paint) {
    x0 = nearby(x0), y0 = nearby(y0), x1 = nearby(x1), y1 = nearby(y1);
    width = std::min(width, Far);
    Canvas<Paint> canvas{surface, paint};
    if (width <= 1) {
        thinLine(canvas, x0, y0, x1, y1);
    } else {
        const Capsule capsule(x0, y0, x1, y1, width);
        for (int y = canvas.firstLine(capsule.top()); y < canvas.endLine(capsule.bottom()); ++y)
            canvas.run(y, capsule.run(y, surface.width));
    }
    return canvas.changed;
}

// A convex polygon's pixels: those whose centres lie inside (left and top edges included).
template <class Paint, std::size_t N>
void fillConvex(Canvas<Paint> &canvas, const std::array<std::array<double, 2>, N> &corners) {
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const auto &c : corners)
        top = std::min(top, c[1]), bottom = std::max(bottom, c[1]);
    const int first = canvas.firstLine((long long)std::floor(top));
    const int end = canvas.endLine((long long)std::ceil(bottom));
    for (int y = first; y < end; ++y) {
        const double yc = y + 0.5;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (std::size_t i = 0; i < N; ++i) {
            const auto &p = corners[i], &q = corners[(i + 1) % N];
            if ((p[1] <= yc) == (q[1] <= yc))
                continue;
            const double x = p[0] + (yc - p[1]) * (q[0] - p[0]) / (q[1] - p[1]);
            lo = std::min(lo, x), hi = std::max(hi, x);
        }
        if (lo >= hi)
            continue;
        const double from = std::max(std::ceil(lo - 0.5), -1.0);
        const double to = std::min(std::ceil(hi - 0.5), double(canvas.surface.width) + 1);
        canvas.run(y, {int(from), int(to)});
    }
}

// A box with its corners included, in pixels.
struct Box {
    long long left, top, width, height;

    static Box between(int x0, int y0, int x1, int y1) {
        x0 = nearby(x0), y0 = nearby(y0), x1 = nearby(x1), y1 = nearby(y1);
        return {std::min(x0, x1), std::min(y0, y1), std::abs((long long)x1 - x0) + 1,
                std::abs((long long)y1 - y0) + 1};
    }
    Box shrunk(long long by) const {
        return {left + by, top + by, width - 2 * by, height - 2 * by};
    }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool holdsLine(long long y) const { return !isEmpty() && y >= top && y < top + height; }
};

// Runs within [0, clip) for long long ends.
Run clipped(long long left, long long right, int clip) {
    return {int(std::clamp<long long>(left, -1, clip + 1LL)),
            int(std::clamp<long long>(right, -1, clip + 1LL))};
}

Run rectangleRun(const Box &box, long long y, int clip) {
    if (!box.holdsLine(y))
        return {};
    return clipped(box.left, box.left + box.width, clip);
}

long long squareRoot(long long n) {
    long long r = (long long)std::sqrt(double(n));
    while (r > 0 && r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// With doubled offsets from the box's centre, X = 2i + 1 - W and Y = 2j + 1 - H, a pixel is
// inside when X²H² + Y²W² < W²H² (the pen dot's rule when W = H).
Run ellipseRun(const Box &box, long long y, int clip) {
    if (!box.holdsLine(y))
        return {};
    const long long w = box.width, h = box.height, dy = 2 * (y - box.top) + 1 - h;
    const Wide room = Wide(w) * w * (Wide(h) * h - Wide(dy) * dy);
    // The largest |X| with X²H² < room, of the parity of W - 1.
    long long k = squareRoot((long long)((room - 1) / (Wide(h) * h)));
    if ((k ^ (w - 1)) & 1)
        --k;
    if (k < 0)
        return {};
    return clipped(box.left + (w - 1 - k) / 2, box.left + (w - 1 + k) / 2 + 1, clip);
}

using RunOfBox = Run (*)(const Box &, long long y, int clip);

PixelRect drawBoxShape(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                       std::uint32_t colour, bool filled, RunOfBox runOf) {
    const Box box = Box::between(x0, y0, x1, y1), inner = box.shrunk(std::max(width, 1));
    Canvas canvas{surface, fillWith(colour)};
    const int clip = surface.width;
    const int end = canvas.endLine(box.top + box.height - 1);
    for (int y = canvas.firstLine(box.top); y < end; ++y) {
        const Run run = runOf(box, y, clip);
        if (filled) {
            canvas.run(y, run);
            continue;
        }
        // What stays: the inner shape's run, and only pixels whose four neighbours are in.
        Run inside = Run{run.left + 1, run.right - 1} & runOf(box, y - 1LL, clip) &
                     runOf(box, y + 1LL, clip);
        if (width > 1)
            inside = inside & runOf(inner, y, clip);
        if (inside.isEmpty()) {
            canvas.run(y, run);
        } else {
            canvas.run(y, {run.left, inside.left});
            canvas.run(y, {inside.right, run.right});
        }
    }
    return canvas.changed;
}

} // namespace

PixelRect drawLine(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                   std::uint32_t colour) {
    return strokeLine(surface, x0, y0, x1, y1, width, fillWith(colour));
}

PixelRect drawArrow(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                    std::uint32_t colour) {
    x0 = nearby(x0), y0 = nearby(y0), x1 = nearby(x1), y1 = nearby(y1);
    const double dx = double(x1) - x0, dy = double(y1) - y0, length = std::hypot(dx, dy);
    if (length == 0)
        return drawLine(surface, x1, y1, x1, y1, width, colour);
    const double ux = dx / length, uy = dy / length;
    const int pen = std::clamp(width, 1, Far);
    const double head = std::max(6, 3 * pen + 3);
    // The tip reaches as far as the line's round end would: the pen dot's centre plus half
    // the width. At width 2 that would leave the end pixel out, its centre being half a pixel
    // off the axis where the head is only a quarter wide.
    const double centre = (pen & 1) ? 0.5 : 0.0, reach = pen == 2 ? 2.0 : pen / 2.0;
    const double tx = x1 + centre + reach * ux, ty = y1 + centre + reach * uy;
    const double bx = tx - head * ux, by = ty - head * uy, side = head / 2;
    const std::array<std::array<double, 2>, 3> corners{
        {{tx, ty}, {bx - side * uy, by + side * ux}, {bx + side * uy, by - side * ux}}};
    Canvas canvas{surface, fillWith(colour)};
    fillConvex(canvas, corners);
    // The shaft ends halfway into the head, where the head is wider than the pen.
    const double back = (head - pen) / 2;
    if (length > back) {
        const int sx = x1 - int(std::lround(back * ux)), sy = y1 - int(std::lround(back * uy));
        canvas.changed.unite(drawLine(surface, x0, y0, sx, sy, width, colour));
    }
    return canvas.changed;
}

PixelRect drawRectangle(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                        std::uint32_t colour, bool filled) {
    return drawBoxShape(surface, x0, y0, x1, y1, width, colour, filled, rectangleRun);
}

PixelRect drawEllipse(const Surface &surface, int x0, int y0, int x1, int y1, int width,
                      std::uint32_t colour, bool filled) {
    return drawBoxShape(surface, x0, y0, x1, y1, width, colour, filled, ellipseRun);
}

std::uint32_t blend(std::uint32_t pixel, std::uint32_t colour, int alpha) {
    const std::uint32_t a = std::uint32_t(std::clamp(alpha, 0, 255)), rest = 255 - a;
    // Red and blue side by side in 16 bits each, green alone; + 127 rounds (255 is odd, so no
    // quotient is halfway), and below 65 408, x / 255 is (x + 1 + (x >> 8)) >> 8.
    const std::uint32_t redBlue = (pixel & 0xFF00FF) * rest + (colour & 0xFF00FF) * a + 0x7F007F;
    const std::uint32_t green = (pixel >> 8 & 0xFF) * rest + (colour >> 8 & 0xFF) * a + 0x7F;
    auto by255 = [](std::uint32_t x) {
        return (x + 0x10001 + (x >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
    };
    return (pixel & 0xFF000000u) | by255(redBlue) | by255(green) << 8;
}

PixelRect highlightBox(const Surface &surface, int x0, int y0, int x1, int y1, std::uint32_t colour,
                       int alpha) {
    Canvas canvas{surface, [colour, alpha](std::uint32_t *line, int left, int right, int) {
                      for (int x = left; x < right; ++x)
                          line[x] = blend(line[x], colour, alpha);
                  }};
    const Box box = Box::between(x0, y0, x1, y1);
    const int end = canvas.endLine(box.top + box.height - 1);
    for (int y = canvas.firstLine(box.top); y < end; ++y)
        canvas.run(y, rectangleRun(box, y, surface.width));
    return canvas.changed;
}

HighlightStroke::HighlightStroke(int width, std::uint32_t colour, int alpha)
    : m_width(width), m_colour(colour), m_alpha(alpha) {}

PixelRect HighlightStroke::add(const Surface &surface, int x0, int y0, int x1, int y1) {
    if (surface.width != m_maskWidth || surface.height != m_maskHeight) {
        m_maskWidth = surface.width;
        m_maskHeight = surface.height;
        m_covered.assign(std::size_t(m_maskWidth) * std::size_t(m_maskHeight), false);
    }
    // Runs already covered are left out of what this call reports.
    PixelRect changed;
    strokeLine(surface, x0, y0, x1, y1, m_width,
               [this, &changed](std::uint32_t *line, int left, int right, int y) {
                   const std::size_t row = std::size_t(y) * std::size_t(m_maskWidth);
                   for (int x = left; x < right; ++x) {
                       if (m_covered[row + std::size_t(x)])
                           continue;
                       m_covered[row + std::size_t(x)] = true;
                       line[x] = blend(line[x], m_colour, m_alpha);
                       changed.unite({x, y, x + 1, y + 1});
                   }
               });
    return changed;
}

PixelRect pixelate(const Surface &surface, int x0, int y0, int x1, int y1, int block) {
    if (block <= 1)
        return {};
    const Box box = Box::between(x0, y0, x1, y1);
    const long long left = std::max<long long>(box.left, 0);
    const long long top = std::max<long long>(box.top, 0);
    const long long right = std::min<long long>(box.left + box.width, surface.width);
    const long long bottom = std::min<long long>(box.top + box.height, surface.height);
    if (left >= right || top >= bottom)
        return {};
    // The first blocks that reach onto the surface.
    const long long firstX = box.left + (left - box.left) / block * block;
    const long long firstY = box.top + (top - box.top) / block * block;
    for (long long by = firstY; by < bottom; by += block) {
        const int ty = int(std::max(by, top)), ey = int(std::min(by + block, bottom));
        for (long long bx = firstX; bx < right; bx += block) {
            const int tx = int(std::max(bx, left)), ex = int(std::min(bx + block, right));
            std::array<std::uint64_t, 4> sum{};
            for (int y = ty; y < ey; ++y)
                for (int x = tx; x < ex; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += surface.line(y)[x] >> (8 * c) & 0xFF;
            const std::uint64_t n = std::uint64_t(ey - ty) * std::uint64_t(ex - tx);
            std::uint32_t mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
            for (int y = ty; y < ey; ++y)
                std::fill(surface.line(y) + tx, surface.line(y) + ex, mean);
        }
    }
    return {int(left), int(top), int(right), int(bottom)};
}

} // namespace shapes
