/*
 * Tests the paint tools' line, box, arrow, blend, highlight and pixelate routines. They are
 * checked against hand-drawn pixel tables, exhaustive or seeded random sweeps, and geometric rules
 * restated here in integer arithmetic. Many cases draw black on a white surface inside a red frame
 * through drawn(). It checks that the returned rectangle bounds exactly the black pixels and that
 * no frame pixel changed. inWideLine and inEllipse work in doubled coordinates, so pixel centres
 * and pen centres fall on integers and no rounding enters the expected pictures. The random sweeps
 * use fixed mt19937 seeds, so every run sees the same coordinates.
 */
#include "tools/Shapes.h"

#include "Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using modDraw::PixelRect;
using modDraw::Surface;

using namespace testPicture;

namespace {

// Picks, in the box-shape tests, whether drawEllipse or drawRectangle is called and whether its
// filled flag is set.
enum Kind { Rectangle, FilledRectangle, Ellipse, FilledEllipse };

// Two points as dragged, and the pen width (or block size) to go with them.
struct Drag {
    // The tests also pass the ends in swapped or mixed order to check that the result doesn't
    // depend on where the drag started.
    int x0, y0, x1, y1, size;
};

using Rows = std::vector<std::string>;

// With a frame this wide, a write up to two pixels past any edge of the surface lands in a frame
// pixel rather than in the picture.
constexpr int Guard = 2;

// The black pixels' bounds in a framed picture, in surface coordinates.
PixelRect blackBounds(const Picture &p) {
    // PixelRect's right and bottom are one past the last pixel, as highlightBox's expected {4, 0,
    // 7, 3} for columns 4–6 and rows 0–2 shows. So each black pixel adds a 1 × 1 rectangle.
    // Subtracting guard turns picture coordinates into surface ones.
    PixelRect bounds;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixels[std::size_t(y) * p.width + x] == Black)
                bounds.unite({x - p.guard, y - p.guard, x - p.guard + 1, y - p.guard + 1});
    // With no black pixel this is still a default PixelRect, which a draw that changed nothing
    // must then return.
    return bounds;
}

// Draws on a white w × h surface inside a red frame; the rows come back without the frame
// after checking that the frame is untouched and that the returned rectangle bounds exactly
// the pixels drawn.
Rows drawn(int w, int h, const std::function<PixelRect(const Surface &)> &draw,
           const std::string &what) {
    // White inside, so every black pixel is the draw's work; red around, so a stray write shows as
    // a letter other than 'r' in the frame.
    Picture p(w, h, White, Guard);
    const PixelRect changed = draw(p.surface());
    // Compared with the black pixels rather than the box asked for, so a shape cut by the edges
    // must report only its visible part.
    EXPECT_EQ(changed, blackBounds(p)) << what;
    const Rows all = p.rows();
    Rows inside;
    // Picture row y is surface row y − Guard; substr skips the left frame and keeps w pixels,
    // leaving the right frame out.
    for (int y = Guard; y < Guard + h; ++y)
        inside.push_back(all[y].substr(Guard, w));
    // The inside rows match themselves, so only frame pixels that are no longer red can make this
    // comparison differ.
    EXPECT_EQ(framed(inside, Guard), all) << what << ": written outside the surface";
    return inside;
}

// The definition of a line wider than 1: pixel centres strictly within width / 2 of the
// segment between the pen dots' centres, in doubled coordinates.
bool inWideLine(int x0, int y0, int x1, int y1, int width, int x, int y) {
    // For odd widths the doubled pen centre is 2·x0 + 1, the middle of pixel x0. For even widths
    // it is 2·x0, that pixel's top-left corner. So a width-2 dot at (1, 1) has centre (2, 2) and
    // covers pixels 0–1 across and down.
    const long long o = width & 1;
    const long long ax = 2 * x0 + o, ay = 2 * y0 + o, bx = 2 * x1 + o, by = 2 * y1 + o;
    // A radius of width / 2 is width in doubled units, so squared distances are compared with
    // width². Example: width 3 from (1, 2) gives centre (3, 5). Pixel (0, 1) has centre (1, 3), at
    // 4 + 4 = 8 < 9, so the round end reaches one pixel beyond, as in the table.
    const long long px = 2 * x + 1, py = 2 * y + 1, r2 = (long long)width * width;
    const long long dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // t is the pixel centre's projection on the segment, scaled by len2. Equal ends give len2 = 0
    // and t = 0, so only the dot test below applies.
    const long long t = (px - ax) * dx + (py - ay) * dy;
    // At or before the start, the nearest point of the segment is the start's centre.
    if (t <= 0)
        return (px - ax) * (px - ax) + (py - ay) * (py - ay) < r2;
    if (t >= len2)
        return (px - bx) * (px - bx) + (py - by) * (py - by) < r2;
    // Between the ends the distance is |cross| / √len2; squaring both sides keeps the test in
    // integers, and centres exactly on the border are out.
    const long long cross = (px - ax) * dy - (py - ay) * dx;
    return cross * cross < r2 * len2;
}

// The definition of the ellipse in the box from (l, t), w × h: centres strictly inside.
bool inEllipse(long long l, long long t, long long w, long long h, long long x, long long y) {
    // The outline test shrinks the box by the pen width, which can leave nothing; such a box holds
    // no pixel.
    if (w <= 0 || h <= 0)
        return false;
    // The pixel centre's offset from the box centre, doubled: for w = 7, columns 0..6 give −6, −4,
    // …, 6, so the semi-axes become w and h.
    const long long dx = 2 * (x - l) + 1 - w, dy = 2 * (y - t) + 1 - h;
    // This is (dx/w)² + (dy/h)² < 1 times w²h². For the 7 × 5 box at (0, 0), pixel (0, 0) gives
    // 36·25 + 16·49 = 1684, not under 1225, so it is out. Pixel (1, 0) gives 1184 and is in,
    // matching the table's top row .#####.
    return dx * dx * h * h + dy * dy * w * w < w * w * h * h;
}

bool inRectangle(long long l, long long t, long long w, long long h, long long x, long long y) {
    // Right and bottom are exclusive, so a width or height of zero or less holds no pixel.
    return x >= l && y >= t && x < l + w && y < t + h;
}

} // namespace

TEST(Shapes, LinesAreTheirPixelTablesWhicheverEndComesFirst) {
    struct Case {
        const char *what;
        Drag at;
        Rows picture;
    };
    // The tables fix the tie rule: the steep line from (1, 0) to (3, 4) has ideal x 1.5 at row 1
    // and takes column 2. That must hold whichever end comes first.
    const Case cases[] = {
        {"shallow", {0, 1, 6, 3, 1}, {".......", "##.....", "..###..", ".....##", "......."}},
        {"steep, ties to the larger x",
         {1, 0, 3, 4, 1},
         {".#.....", "..#....", "..#....", "...#...", "...#..."}},
        {"diagonal", {0, 0, 4, 4, 1}, {"#......", ".#.....", "..#....", "...#...", "....#.."}},
        {"a single point",
         {3, 2, 3, 2, 1},
         {".......", ".......", "...#...", ".......", "......."}},
        {"width 3 across, round ends one pixel beyond",
         {1, 2, 5, 2, 3},
         {".......", "#######", "#######", "#######", "......."}},
        {"width 3 slanting",
         {1, 1, 5, 3, 3},
         {"###....", "#####..", "#######", "..#####", "....###"}},
        {"width 2 centred on pixel corners",
         {1, 1, 5, 3, 2},
         {"##.....", "####...", "..####.", "....##.", "......."}},
        {"width 3 of length 0 is the pen dot",
         {3, 2, 3, 2, 3},
         {".......", "..###..", "..###..", "..###..", "......."}},
        {"width 3 beyond the top left and bottom right corners",
         {-3, -2, 9, 6, 3},
         {"###....", "#####..", ".#####.", "..#####", "....###"}},
        {"width 1 beyond the left and right edges",
         {-5, 2, 11, 2, 1},
         {".......", ".......", "#######", ".......", "......."}},
        {"width 1 beyond the top and bottom edges",
         {2, -9, 4, 12, 1},
         {"...#...", "...#...", "...#...", "...#...", "...#..."}},
        {"entirely outside",
         {-9, -1, 20, -1, 1},
         {".......", ".......", ".......", ".......", "......."}},
        {"width 0 is width 1",
         {0, 0, 4, 4, 0},
         {"#......", ".#.....", "..#....", "...#...", "....#.."}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(drawn(
                      7, 5,
                      [&](const Surface &s) {
                          return shapes::drawLine(s, c.at.x0, c.at.y0, c.at.x1, c.at.y1, c.at.size,
                                                  Black);
                      },
                      c.what),
                  c.picture)
            << c.what;
        // The same table with the ends swapped, so the pixels must not depend on the drag's
        // direction.
        EXPECT_EQ(drawn(
                      7, 5,
                      [&](const Surface &s) {
                          return shapes::drawLine(s, c.at.x1, c.at.y1, c.at.x0, c.at.y0, c.at.size,
                                                  Black);
                      },
                      c.what),
                  c.picture)
            << c.what << ", ends swapped";
    }
}

TEST(Shapes, ThinLinesStepOnePixelAlongTheLongerAxisNearestToTheIdealLine) {
    std::mt19937 random(3);
    // 300 seeded segments with both ends on a 15 × 11 surface, so no frame is needed.
    for (int round = 0; round < 300; ++round) {
        const int x0 = int(random() % 15), y0 = int(random() % 11);
        const int x1 = int(random() % 15), y1 = int(random() % 11);
        Picture p(15, 11, White);
        shapes::drawLine(p.surface(), x0, y0, x1, y1, 1, Black);
        const int dx = x1 - x0, dy = y1 - y0;
        // Equal lengths count as shallow, making x the longer axis for diagonals.
        const bool steep = std::abs(dy) > std::abs(dx);
        int count = 0;
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 15; ++x) {
                if (p.at(x, y) != Black)
                    continue;
                ++count;
                // Within half a pixel of the ideal line across the longer axis, between ends.
                const long long along = steep ? y - y0 : x - x0, major = steep ? dy : dx;
                const long long across = steep ? x - x0 : y - y0, minor = steep ? dx : dy;
                // major is the longer length, so it is 0 only when both ends coincide; the single
                // pixel must then be that point.
                if (major == 0) {
                    EXPECT_TRUE(x == x0 && y == y0) << round;
                    continue;
                }
                // The ideal line's across at this step is along · minor / major. Lying within half
                // a pixel of it, multiplied by 2|major|, gives this integer test, ties included.
                EXPECT_LE(std::abs(2 * (across * major - along * minor)), std::abs(major))
                    << "round " << round << " pixel " << x << "," << y;
                // along has the sign of major and is no larger, so the pixel lies between the
                // ends.
                EXPECT_TRUE(along * major >= 0 && std::abs(along) <= std::abs(major)) << round;
            }
        }
        // The pixel count must equal the number of steps along the longer axis, both ends
        // included.
        EXPECT_EQ(count, std::max(std::abs(dx), std::abs(dy)) + 1) << "round " << round;
        EXPECT_EQ(p.at(x0, y0), Black) << round;
        EXPECT_EQ(p.at(x1, y1), Black) << round;
    }
}

TEST(Shapes, WideLinesAreEveryPixelWithinHalfTheWidthOfTheSegmentAndNoOther) {
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        // Ends range up to 6 pixels beyond each side of the 15 × 11 surface (x −6..20, y −6..16).
        // So clipping, the frame and the returned rectangle are checked through drawn.
        const int x0 = int(random() % 27) - 6, y0 = int(random() % 23) - 6;
        const int x1 = int(random() % 27) - 6, y1 = int(random() % 23) - 6;
        const int width = 2 + int(random() % 7);
        const std::string what = "round " + std::to_string(round);
        const Rows got = drawn(
            15, 11,
            [&](const Surface &s) { return shapes::drawLine(s, x0, y0, x1, y1, width, Black); },
            what);
        Rows expected(11, std::string(15, '.'));
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 15; ++x)
                if (inWideLine(x0, y0, x1, y1, width, x, y))
                    expected[y][x] = '#';
        // ASSERT ends the test at the first round that differs, so only one picture is printed.
        ASSERT_EQ(got, expected) << what << ": " << x0 << "," << y0 << " to " << x1 << "," << y1
                                 << " width " << width;
    }
}

TEST(Shapes, ThePenDotIsALineOfLengthZeroAndTheDiscOfASquareEllipse) {
    for (int width = 1; width <= 9; ++width) {
        // The two x values put the dot on an even and an odd column.
        for (const int x : {4, 5}) {
            Picture dot(11, 11, White), line(11, 11, White), disc(11, 11, White);
            const PixelRect d = modDraw::setDot(dot.surface(), x, 5, width, Black);
            EXPECT_EQ(shapes::drawLine(line.surface(), x, 5, x, 5, width, Black), d);
            // The ellipse box is width × width, starting width / 2 left of and above the point.
            // For width 4 at x = 5 it spans columns 3..6, whose centre is the corner between
            // columns 4 and 5, where an even pen dot sits.
            const int left = x - width / 2, top = 5 - width / 2;
            EXPECT_EQ(shapes::drawEllipse(disc.surface(), left, top, left + width - 1,
                                          top + width - 1, 1, Black, true),
                      d);
            EXPECT_EQ(line.rows(), dot.rows()) << width;
            EXPECT_EQ(disc.rows(), dot.rows()) << width;
        }
    }
}

TEST(Shapes, BoxShapesAreTheirPixelTablesFromAnyCorner) {
    struct Case {
        const char *what;
        Kind kind;
        Drag at;
        Rows picture;
    };
    // A wide outline stays inside the dragged box: width 2 on a 7 × 5 box leaves columns 2..4
    // open. A box narrower than twice the width fills in completely, and a box one row high stays
    // one row whatever the pen.
    const Case cases[] = {
        {"rectangle outline",
         Rectangle,
         {1, 1, 5, 3, 1},
         {".......", ".#####.", ".#...#.", ".#####.", "......."}},
        {"rectangle of width 2 grows inward",
         Rectangle,
         {0, 0, 6, 4, 2},
         {"#######", "#######", "##...##", "#######", "#######"}},
        {"rectangle too small for its inside",
         Rectangle,
         {1, 1, 4, 3, 2},
         {".......", ".####..", ".####..", ".####..", "......."}},
        {"filled rectangle",
         FilledRectangle,
         {2, 1, 4, 3, 1},
         {".......", "..###..", "..###..", "..###..", "......."}},
        {"rectangle of height 1",
         Rectangle,
         {5, 2, 1, 2, 3},
         {".......", ".......", ".#####.", ".......", "......."}},
        {"rectangle of one pixel",
         Rectangle,
         {3, 2, 3, 2, 1},
         {".......", ".......", "...#...", ".......", "......."}},
        {"rectangle beyond the top left",
         Rectangle,
         {-2, -1, 4, 3, 1},
         {"....#..", "....#..", "....#..", "#####..", "......."}},
        {"rectangle beyond the bottom right",
         Rectangle,
         {2, 1, 9, 7, 1},
         {".......", "..#####", "..#....", "..#....", "..#...."}},
        {"ellipse outline",
         Ellipse,
         {0, 0, 6, 4, 1},
         {".#####.", "#.....#", "#.....#", "#.....#", ".#####."}},
        {"filled ellipse",
         FilledEllipse,
         {0, 0, 6, 4, 1},
         {".#####.", "#######", "#######", "#######", ".#####."}},
        {"ellipse of width 2",
         Ellipse,
         {0, 0, 6, 4, 2},
         {".#####.", "#######", "##...##", "#######", ".#####."}},
        {"ellipse of height 1",
         Ellipse,
         {6, 2, 0, 2, 1},
         {".......", ".......", "#######", ".......", "......."}},
        {"ellipse beyond the top left",
         Ellipse,
         {-3, -2, 5, 4, 1},
         {".....#.", ".....#.", ".....#.", "....#..", "####..."}},
        {"ellipse beyond the bottom right",
         Ellipse,
         {2, 1, 10, 7, 1},
         {".......", "....###", "...#...", "..#....", "..#...."}},
        {"rectangle around the whole surface",
         Rectangle,
         {-1, -1, 7, 5, 1},
         {".......", ".......", ".......", ".......", "......."}},
    };
    for (const Case &c : cases) {
        const bool ellipse = c.kind == Ellipse || c.kind == FilledEllipse;
        const bool filled = c.kind == FilledRectangle || c.kind == FilledEllipse;
        // Both functions have one signature, so the conditional yields a single function-pointer
        // type for either choice.
        const auto draw = ellipse ? shapes::drawEllipse : shapes::drawRectangle;
        // The same box dragged from each of its four corners.
        const int corners[4][4] = {{c.at.x0, c.at.y0, c.at.x1, c.at.y1},
                                   {c.at.x1, c.at.y1, c.at.x0, c.at.y0},
                                   {c.at.x0, c.at.y1, c.at.x1, c.at.y0},
                                   {c.at.x1, c.at.y0, c.at.x0, c.at.y1}};
        for (const auto &k : corners)
            EXPECT_EQ(drawn(
                          7, 5,
                          [&](const Surface &s) {
                              return draw(s, k[0], k[1], k[2], k[3], c.at.size, Black, filled);
                          },
                          c.what),
                      c.picture)
                << c.what << " from " << k[0] << "," << k[1];
    }
}

TEST(Shapes, EllipsesAndRectanglesAgreeWithTheirDefinitionsPixelByPixel) {
    // Outlines: pixels of the shape with a 4-neighbour outside it, and for wider ones also
    // those outside the shape in the box shrunk by the width.
    std::mt19937 random(11);
    for (int round = 0; round < 600; ++round) {
        // Even rounds draw ellipses and odd ones rectangles. Every fifth round fills, so both
        // kinds get filled rounds (0, 10, … and 5, 15, …).
        const bool ellipse = round % 2 == 0, filled = round % 5 == 0;
        const int x0 = int(random() % 29) - 7, y0 = int(random() % 25) - 7;
        const int x1 = int(random() % 29) - 7, y1 = int(random() % 25) - 7;
        const int width = 1 + int(random() % 5);
        const auto in = ellipse ? inEllipse : inRectangle;
        // The box normalised to its top-left corner and inclusive size, so the drag order plays no
        // part in the expected picture.
        const long long l = std::min(x0, x1), t = std::min(y0, y1);
        // Ends reach 7 pixels beyond the 15 × 11 surface, so many boxes are cut by its edges.
        const long long w = std::abs(x1 - x0) + 1, h = std::abs(y1 - y0) + 1;
        Rows expected(11, std::string(15, '.'));
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 15; ++x) {
                if (!in(l, t, w, h, x, y))
                    continue;
                // Neighbours off the surface are tested too, so a shape cut by an edge has no
                // outline along that edge.
                const bool edge = !in(l, t, w, h, x - 1, y) || !in(l, t, w, h, x + 1, y) ||
                                  !in(l, t, w, h, x, y - 1) || !in(l, t, w, h, x, y + 1);
                // Shrinking the box by width on each side leaves the pen's band outside. For a
                // 7-wide rectangle at 0 with width 2, columns 2..4 remain inside, so columns 0, 1,
                // 5 and 6 are drawn.
                const bool inner =
                    width == 1 || in(l + width, t + width, w - 2 * width, h - 2 * width, x, y);
                if (filled || edge || !inner)
                    expected[y][x] = '#';
            }
        }
        const std::string what =
            std::string(ellipse ? "ellipse" : "rectangle") + " round " + std::to_string(round);
        const auto draw = ellipse ? shapes::drawEllipse : shapes::drawRectangle;
        ASSERT_EQ(
            drawn(
                15, 11,
                [&](const Surface &s) { return draw(s, x0, y0, x1, y1, width, Black, filled); },
                what),
            expected)
            << what << ": " << x0 << "," << y0 << " to " << x1 << "," << y1 << " width " << width
            << (filled ? " filled" : "");
    }
}

TEST(Shapes, ArrowsEndInAHeadThatGrowsWithTheWidth) {
    struct Case {
        const char *what;
        Drag at;
        Rows picture;
    };
    // The head sits at the x1, y1 end, widest where it leaves the shaft and narrowing to the tip.
    // Pixels beyond the 16 × 7 surface are simply cut, and a zero-length arrow is the pen dot.
    const Case cases[] = {
        {"width 1 to the right",
         {1, 3, 10, 3, 1},
         {"................", ".....##.........", ".....####.......", ".##########.....",
          ".....####.......", ".....##.........", "................"}},
        {"width 1 downwards",
         {5, 0, 5, 6, 1},
         {".....#..........", "...#####........", "...#####........", "....###.........",
          "....###.........", ".....#..........", ".....#.........."}},
        {"width 3 to the left, the head cut by the edges",
         {15, 3, 1, 3, 3},
         {"......######....", "....########....", "..##############", "################",
          "..##############", "....########....", "......######...."}},
        {"length 0: the pen dot",
         {5, 3, 5, 3, 3},
         {"................", "................", "....###.........", "....###.........",
          "....###.........", "................", "................"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawn(
                      16, 7,
                      [&](const Surface &s) {
                          return shapes::drawArrow(s, c.at.x0, c.at.y0, c.at.x1, c.at.y1, c.at.size,
                                                   Black);
                      },
                      c.what),
                  c.picture)
            << c.what;
}

TEST(Shapes, ArrowsAreMirrorImagesAcrossTheirShaftAndReachTheirEnds) {
    // Mirrored about the middle line or the diagonal, an arrow along it stays the same.
    for (int width = 1; width <= 6; ++width) {
        for (const auto &[x0, y0, x1, y1] : std::vector<std::array<int, 4>>{
                 {2, 12, 22, 12}, {22, 12, 2, 12}, {12, 2, 12, 22}, {3, 3, 21, 21}}) {
            const int o = (width & 1) ? 0 : 1; // even pens sit on the pixel corner
            // An odd pen on row 12 is centred on the middle of that pixel, so a 25-pixel picture
            // is symmetric about it. An even pen is centred on the corner above pixel 12, which 24
            // pixels put in the middle.
            Picture p(25 - o, 25 - o, White);
            shapes::drawArrow(p.surface(), x0, y0, x1, y1, width, Black);
            const int n = 25 - o;
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    // Horizontal arrows are mirrored top to bottom, vertical ones left to right,
                    // and the diagonal is transposed.
                    const bool diagonal = x0 != x1 && y0 != y1;
                    const int mx = diagonal ? y : y0 == y1 ? x : n - 1 - x;
                    const int my = diagonal ? x : y0 == y1 ? n - 1 - y : y;
                    ASSERT_EQ(p.at(x, y), p.at(mx, my)) << "width " << width << " from " << x0
                                                        << "," << y0 << " at " << x << "," << y;
                }
            }
            EXPECT_EQ(p.at(x0, y0), Black);
            EXPECT_EQ(p.at(x1, y1), Black);
            // The head: 3 × width + 3 long (6 at least) and as wide, so rows across the
            // tip for a horizontal arrow span that many pixels give or take one.
            if (y0 == y1) {
                int top = n, bottom = -1;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                        if (p.at(x, y) == Black)
                            top = std::min(top, y), bottom = std::max(bottom, y);
                // For width 1 this asks for 6 ± 1 rows; the table's rightward arrow spans rows
                // 1..5.
                EXPECT_NEAR(bottom - top + 1, std::max(6, 3 * width + 3), 1) << width;
            }
        }
    }
}

TEST(Shapes, BlendingRoundsEachChannelAndKeepsThePixelsAlpha) {
    struct Case {
        std::uint32_t pixel, colour;
        int alpha;
        std::uint32_t expected;
    };
    // Each channel is (pixel·(255 − alpha) + colour·alpha) / 255, rounded to the nearest, with
    // alpha clamped to 0..255 and the top byte taken from the pixel.
    const Case cases[] = {
        {0xFF000000, 0xFFFFFFFF, 128, 0xFF808080}, // 255·128/255
        {0xFFFFFFFF, 0xFF000000, 128, 0xFF7F7F7F}, // 255·127/255
        {0xFF000000, 0xFF010101, 128, 0xFF010101}, // 0.502 rounds up
        {0xFF000000, 0xFF010101, 127, 0xFF000000}, // 0.498 rounds down
        {0xFF646464, 0xFFC8C8C8, 64, 0xFF7D7D7D},  // (100·191 + 200·64)/255 = 125.1
        {0xFF102030, 0xFFF0E0D0, 0, 0xFF102030},   // none
        {0xFF102030, 0xFFF0E0D0, 255, 0xFFF0E0D0}, // opaque
        {0xFF102030, 0xFFF0E0D0, 300, 0xFFF0E0D0}, // clamped
        {0xFF102030, 0xFFF0E0D0, -5, 0xFF102030},  // clamped
        {0x12345678, 0xFFFFFF00, 255, 0x12FFFF00}, // the pixel's alpha stays
        {0xFFFF0000, 0xFF00FF00, 51, 0xFFCC3300},  // channels apart: 255·204/255, 255·51/255
    };
    for (const Case &c : cases)
        EXPECT_EQ(shapes::blend(c.pixel, c.colour, c.alpha), c.expected)
            << std::hex << c.pixel << " " << c.colour << " " << std::dec << c.alpha;
}

TEST(Shapes, BlendingIsTheRoundedWeightedMeanForEveryValueAndAlpha) {
    const auto channels = [](std::uint32_t v) {
        // A different value in each channel: red falls as blue rises and green is scrambled by the
        // xor, so two channels swapped or mixed would show. 0xAB checks that the top byte is kept.
        return 0xAB000000u | (255 - v) << 16 | (v ^ 0x5A) << 8 | v;
    };
    // 256³ blends, about 16.7 million calls.
    for (int alpha = 0; alpha <= 255; ++alpha) {
        for (std::uint32_t p = 0; p < 256; ++p) {
            for (std::uint32_t c = 0; c < 256; ++c) {
                const std::uint32_t pixel = channels(p), colour = channels(c);
                std::uint32_t expected = 0xAB000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // sum / 255 never lands on a half: that would need 2·sum, which is even, to
                    // equal 255 times an odd number, which is odd. So lround's tie rule plays no
                    // part.
                    const double sum = double(pixel >> shift & 0xFF) * (255 - alpha) +
                                       double(colour >> shift & 0xFF) * alpha;
                    expected |= std::uint32_t(std::lround(sum / 255)) << shift;
                }
                ASSERT_EQ(shapes::blend(pixel, colour, alpha), expected)
                    << std::hex << pixel << " " << colour << std::dec << " " << alpha;
            }
        }
    }
}

TEST(Shapes, AHighlightedBoxIsBlendedOnceInsideTheSurfaceOnly) {
    // tone matches none of Picture's letters, so blended pixels read '?' in rows().
    const std::uint32_t yellow = 0xFFFFFF00, tone = shapes::blend(White, yellow, 100);
    Picture p(7, 5, White, Guard);
    // The box from (9, −3) to (4, 2) is cut to columns 4..6 and rows 0..2, and that cut rectangle
    // is what must come back.
    EXPECT_EQ(shapes::highlightBox(p.surface(), 9, -3, 4, 2, yellow, 100), (PixelRect{4, 0, 7, 3}));
    const Surface s = p.surface();
    // Each pixel in the box equals tone exactly, so none was blended twice.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(s.line(y)[x], x >= 4 && y <= 2 ? tone : White) << x << "," << y;
    EXPECT_EQ(p.rows(), framed({"....???", "....???", "....???", ".......", "......."}, Guard));
}

TEST(Shapes, AHighlighterStrokeBlendsEachPixelOnceWhereverItCrossesItself) {
    const std::uint32_t yellow = 0xFFFFFF00, tone = shapes::blend(White, yellow, 90);
    for (const int width : {1, 4}) {
        // A closed triangle that crosses itself at every corner and runs off the surface.
        const std::vector<std::array<int, 4>> segments = {
            {1, 1, 13, 8}, {13, 8, 1, 8}, {1, 8, 13, 1}, {13, 1, 1, 1}, {1, 1, -4, 12}};
        // shape gets the same segments as plain black lines: the pixels the stroke must cover.
        Picture p(15, 11, White, Guard), shape(15, 11, White);
        shapes::HighlightStroke stroke(width, yellow, 90);
        for (const auto &[x0, y0, x1, y1] : segments) {
            // A copy taken before each add lets the test find the pixels this call changed.
            Picture before = p;
            const PixelRect changed = stroke.add(p.surface(), x0, y0, x1, y1);
            shapes::drawLine(shape.surface(), x0, y0, x1, y1, width, Black);
            // What the call blended, and nothing it had blended before.
            PixelRect blended;
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 15; ++x)
                    if (p.at(x + Guard, y + Guard) != before.at(x + Guard, y + Guard))
                        blended.unite({x, y, x + 1, y + 1});
            // Where segments meet, pixels covered by earlier ones don't change again, so the
            // rectangle must bound only pixels new to the stroke.
            EXPECT_EQ(changed, blended) << width << ": " << x0 << "," << y0;
        }
        // Every covered pixel holds a single blend of white, however many segments crossed it.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 15; ++x)
                ASSERT_EQ(p.at(x + Guard, y + Guard), shape.at(x, y) == Black ? tone : White)
                    << "width " << width << " at " << x << "," << y;
        Rows expected = shape.rows();
        for (std::string &row : expected)
            std::replace(row.begin(), row.end(), '#', '?');
        EXPECT_EQ(p.rows(), framed(expected, Guard)) << width << ": the frame is untouched";
        // Again over the same path: nothing more.
        EXPECT_TRUE(stroke.add(p.surface(), 1, 1, 13, 8).isEmpty());
        // A new stroke lays its tone over the first.
        shapes::HighlightStroke second(width, yellow, 90);
        // A separate HighlightStroke does blend pixels the first one covered, so the corner gets
        // tone blended with yellow once more.
        EXPECT_FALSE(second.add(p.surface(), 1, 1, 13, 8).isEmpty());
        EXPECT_EQ(p.at(1 + Guard, 1 + Guard), shapes::blend(tone, yellow, 90));
    }
}

TEST(Shapes, PixelationAveragesBlocksAlignedToTheBoxRoundingHalvesUp) {
    // Blue values on a 5 × 3 surface; red and green stay 0x10 and 0x20.
    const std::vector<int> values = {1, 2, 10, 20, 7, 3, 4, 30, 41, 8, 0, 1, 100, 0, 255};
    struct Case {
        const char *what;
        Drag at;
        std::vector<int> expected;
        PixelRect changed;
    };
    // Blocks start at the box's top-left corner, are cut by the box and the surface, and average
    // only their pixels on the surface. Blocks of 2 from (0, 0) average 1, 2, 3, 4 to 2.5, rounded
    // up to 3. From (−1, −1), the corner block holds only pixel (0, 0) and keeps 1. Pixel (3, 2)
    // of the inside box is a block of its own, keeps 0, yet still lies in {1, 0, 4, 3}.
    const Case cases[] = {
        {"the whole surface, blocks of 2, partial at the right and bottom",
         {0, 0, 4, 2, 2},
         {3, 3, 25, 25, 8, 3, 3, 25, 25, 8, 1, 1, 50, 50, 255},
         {0, 0, 5, 3}},
        {"a box beyond the top left: its blocks start off the surface",
         {-1, -1, 4, 2, 2},
         {1, 6, 6, 14, 14, 2, 34, 34, 76, 76, 2, 34, 34, 76, 76},
         {0, 0, 5, 3}},
        {"a box inside, corners swapped",
         {3, 2, 1, 0, 2},
         {1, 12, 12, 31, 7, 3, 12, 12, 31, 8, 0, 51, 51, 0, 255},
         {1, 0, 4, 3}},
        {"one block larger than the box",
         {0, 0, 1, 1, 8},
         {3, 3, 10, 20, 7, 3, 3, 30, 41, 8, 0, 1, 100, 0, 255},
         {0, 0, 2, 2}},
        {"blocks of 1 change nothing", {0, 0, 4, 2, 1}, values, {}},
        {"a box off the surface", {6, 0, 9, 2, 2}, values, {}},
    };
    for (const Case &c : cases) {
        Picture p(5, 3, Black, Guard);
        const Surface s = p.surface();
        // i / 5 is the row and i % 5 the column; the value goes into blue.
        for (int i = 0; i < 15; ++i)
            s.line(i / 5)[i % 5] = 0xFF102000u | std::uint32_t(values[i]);
        EXPECT_EQ(shapes::pixelate(s, c.at.x0, c.at.y0, c.at.x1, c.at.y1, c.at.size), c.changed)
            << c.what;
        std::vector<int> got;
        for (int i = 0; i < 15; ++i) {
            const std::uint32_t px = s.line(i / 5)[i % 5];
            // Alpha, red and green are equal in every pixel, so any average keeps them.
            EXPECT_EQ(px & 0xFFFFFF00u, 0xFF102000u) << c.what << " pixel " << i;
            got.push_back(int(px & 0xFF));
        }
        EXPECT_EQ(got, c.expected) << c.what;
        // Every surface pixel now holds a colour outside Picture's letters, shown as '?', while
        // the frame must still read red.
        EXPECT_EQ(p.rows(), framed(Rows(3, std::string(5, '?')), Guard)) << c.what;
    }
}

TEST(Shapes, PixelationKeepsTheChannelsApart) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = {
        {0xFFFFFFFF, 0xFFFFFFFE}, {0x00FF00FF, 0xFF00FF00}, {0x01020304, 0x03040506}};
    const std::uint32_t expected[] = {0xFFFFFFFF, 0x80808080, 0x02030405};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::uint32_t pixels[2] = {pairs[i].first, pairs[i].second};
        // A 2 × 1 surface of stride 2 forms one block. Each of the four bytes, alpha included, is
        // averaged on its own with halves up: 0xFF and 0x00 give 0x80, and 0xFF with 0xFE gives
        // 0xFF.
        shapes::pixelate({pixels, 2, 1, 2}, 0, 0, 1, 0, 2);
        EXPECT_EQ(pixels[0], expected[i]) << i;
        EXPECT_EQ(pixels[1], expected[i]) << i;
    }
}

TEST(Shapes, FarAwayCoordinatesDrawTheirVisiblePart) {
    const auto line = [](int x0, int y0, int x1, int y1, int width) {
        return [=](const Surface &s) { return shapes::drawLine(s, x0, y0, x1, y1, width, Black); };
    };
    const Rows across = {".......", ".......", "#######", ".......", "......."};
    // Ends at INT_MIN and INT_MAX on row 2 must still give just the visible row.
    EXPECT_EQ(drawn(7, 5, line(INT_MIN, 2, INT_MAX, 2, 1), "thin"), across);
    EXPECT_EQ(drawn(7, 5, line(INT_MAX, 2, INT_MIN, 2, 1), "thin, swapped"), across);
    // Both diagonals pass through every point (k, k), so they cross the surface on the same
    // pixels.
    EXPECT_EQ(drawn(7, 5, line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3), "wide diagonal"),
              drawn(7, 5, line(-100, -100, 100, 100, 3), "short diagonal"));
    // A width of INT_MAX covers every pixel of the surface.
    EXPECT_EQ(drawn(7, 5, line(0, 2, 6, 2, INT_MAX), "as wide as can be"),
              Rows(5, std::string(7, '#')));
    const auto box = [](bool ellipse, bool filled) {
        return [=](const Surface &s) {
            return (ellipse ? shapes::drawEllipse : shapes::drawRectangle)(
                s, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, Black, filled);
        };
    };
    // The surface lies deep inside a box from INT_MIN to INT_MAX, so outlines miss it entirely and
    // filled shapes cover all of it.
    const Rows none(5, std::string(7, '.')), all(5, std::string(7, '#'));
    EXPECT_EQ(drawn(7, 5, box(false, false), "rectangle outline"), none);
    EXPECT_EQ(drawn(7, 5, box(false, true), "filled rectangle"), all);
    EXPECT_EQ(drawn(7, 5, box(true, false), "ellipse outline"), none);
    EXPECT_EQ(drawn(7, 5, box(true, true), "filled ellipse"), all);
    // The head lies at INT_MAX, far off the surface, so only the shaft shows.
    EXPECT_EQ(
        drawn(
            7, 5,
            [](const Surface &s) { return shapes::drawArrow(s, INT_MIN, 2, INT_MAX, 2, 1, Black); },
            "arrow"),
        across);
    // A box from far away holds the surface in one block of 1000.
    Picture p(7, 5, White);
    p.at(0, 0) = Black;
    shapes::pixelate(p.surface(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1000);
    // Block edges fall every 1000 from INT_MIN, which is 352 above a multiple of 1000, so −648 and
    // 352 bound the block holding the surface. Its 35 pixels, one black, average 255·34/35 ≈ 247.7
    // per channel; adding 17 before dividing rounds halves up, giving 248.
    const std::uint32_t grey = 0xFF000000 | 0x010101u * ((255 * 34 + 17) / 35);
    EXPECT_EQ(p.pixels, std::vector<std::uint32_t>(35, grey));
}
