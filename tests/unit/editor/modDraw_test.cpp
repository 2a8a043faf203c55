/*
 * Checks the drawing helpers on small pictures from testPicture, whose rows show white as '.',
 * black as '#' and red as 'r'. setDot stamps a round dot of a given width around a point and
 * returns the changed rectangle clipped to the picture. FloodFillAt fills the area of the clicked
 * colour joined through edges and returns its rectangle. It is checked on hand-made shapes, on
 * random pictures against a plain fill, and on a maze too deep for recursion. The colour helpers
 * and ClearTools are checked last.
 */
#include "modDraw.h"

#include "Picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using modDraw::PixelRect;
using modDraw::Surface;

using namespace testPicture;

TEST(modDraw, PenDotsOfWidthsOneToFiveAreCircularPixelSetsAroundThePoint) {
    const std::vector<std::vector<std::string>> expected = {
        {".......", ".......", ".......", "...#...", ".......", ".......", "......."},
        {".......", ".......", "..##...", "..##...", ".......", ".......", "......."},
        {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."},
        {".......", "..##...", ".####..", ".####..", "..##...", ".......", "......."},
        {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."},
    };
    for (int width = 1; width <= 5; ++width) {
        Picture p(7, 7, White);
        const PixelRect changed = modDraw::setDot(p.surface(), 3, 3, width, Black);
        EXPECT_EQ(p.rows(), expected[width - 1]) << "width " << width;
        // Even widths lie more to the left and top: width 4 gives left = 3 - 2 = 1 and the
        // rectangle 1, 1 to 5, 5, as in the fourth pattern.
        const int left = 3 - width / 2;
        EXPECT_EQ(changed, (PixelRect{left, left, left + width, left + width})) << width;
    }
}

TEST(modDraw, DotsAreClippedAtTheEdges) {
    Picture p(3, 3, White);
    // A width-5 dot at the corner would span -2 to 3; clipped, it is 0, 0 to 3, 3, and pixel 2, 2
    // stays white because the dot's corners are cut.
    EXPECT_EQ(modDraw::setDot(p.surface(), 0, 0, 5, Black), (PixelRect{0, 0, 3, 3}));
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"###", "###", "##."}));
    // A dot wholly outside the picture changes nothing and returns an empty rectangle.
    EXPECT_TRUE(modDraw::setDot(p.surface(), -9, 1, 3, Red).isEmpty());
}

TEST(modDraw, FloodFillPaintsOnlyTheConnectedAreaOfTheClickedColour) {
    struct Case {
        const char *what;
        std::vector<std::string> before;
        int x, y;
        std::vector<std::string> after;
        PixelRect changed;
    };
    // The cases with empty rectangles show that filling with the colour already there, or clicking
    // outside the picture, changes nothing.
    const Case cases[] = {
        {"inside a closed outline",
         {".....", ".###.", ".#..#", ".#.#.", ".###."},
         2,
         2,
         {".....", ".###.", ".#rr#", ".#r#.", ".###."},
         {2, 2, 4, 4}},
        {"outside, not into a pocket that touches it only at a corner",
         {".....", ".###.", ".#..#", ".#.#.", ".###."},
         0,
         0,
         {"rrrrr", "r###r", "r#..#", "r#.#.", "r###."},
         {0, 0, 5, 5}},
        {"one-colour picture", {"...", "...", "..."}, 1, 2, {"rrr", "rrr", "rrr"}, {0, 0, 3, 3}},
        {"a spiral that runs back above and below",
         {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.#...#", "#.#####", "#......"},
         3,
         3,
         {"#######", "#rrrrr#", "#r###r#", "#r#r#r#", "#r#rrr#", "#r#####", "#rrrrrr"},
         {1, 1, 7, 7}},
        {"already the fill colour", {"rr.", "r..", "..."}, 0, 0, {"rr.", "r..", "..."}, {}},
        {"outside the picture", {"..", ".."}, 2, 0, {"..", ".."}, {}},
    };
    for (const Case &c : cases) {
        Picture p(c.before);
        EXPECT_EQ(modDraw::FloodFillAt(p.surface(), c.x, c.y, Red), c.changed) << c.what;
        EXPECT_EQ(p.rows(), c.after) << c.what;
    }
}

TEST(modDraw, FloodFillAgreesWithAPlainPixelByPixelFillOnRandomPictures) {
    // A fixed seed makes every round the same on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(8);
    for (int round = 0; round < 200; ++round) {
        Picture p(23, 17, White);
        for (std::uint32_t &px : p.pixels)
            px = random() % 100 < 45 ? Black : White;
        Picture expected = p;
        const int x = int(random() % 23), y = int(random() % 17);
        const std::uint32_t target = p.pixels[std::size_t(y) * 23 + x];
        // The reference fill keeps a stack of points: each point is coloured if it is inside the
        // picture and still the target colour, and then its four edge neighbours are pushed.
        std::vector<std::pair<int, int>> todo{{x, y}};
        while (!todo.empty()) {
            const auto [px, py] = todo.back();
            todo.pop_back();
            if (px < 0 || py < 0 || px >= 23 || py >= 17)
                continue;
            std::uint32_t &at = expected.pixels[std::size_t(py) * 23 + px];
            // Red never equals the target, black or white, so a coloured pixel is not visited
            // again and the loop ends.
            if (at != target)
                continue;
            at = Red;
            todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
        }
        modDraw::FloodFillAt(p.surface(), x, y, Red);
        ASSERT_EQ(p.rows(), expected.rows()) << "round " << round;
    }
}

TEST(modDraw, FloodFillOfALargePictureNeedsNoDeepStack) {
    // A 4000 × 4000 maze: every other line is a wall open at alternate ends, so the area
    // snakes through the whole picture, 8 million pixels deep for a fill that recurses.
    constexpr int n = 4000;
    Picture p(n, n, White);
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; ++x)
            if ((y / 2 % 2 == 0) ? x != n - 1 : x != 0)
                p.pixels[std::size_t(y) * n + x] = Black;
    EXPECT_EQ(modDraw::FloodFillAt(p.surface(), 0, 0, Red), (PixelRect{0, 0, n, n}));
    std::size_t red = 0, white = 0;
    for (std::uint32_t px : p.pixels)
        red += px == Red, white += px == White;
    // No white left means the fill reached every open pixel.
    EXPECT_EQ(white, 0u);
    EXPECT_EQ(red, std::size_t(n) * n / 2 + n / 2); // the lines and one gap a wall
}

TEST(modDraw, ColoursConvertBetweenTheProgramsOrderAndTheSurfaces) {
    // toSurfaceColour swaps the first and third bytes and sets the top byte to FF;
    // fromSurfaceColour swaps them back and clears it.
    EXPECT_EQ(modDraw::toSurfaceColour(0x00332211), 0xFF112233u);
    EXPECT_EQ(modDraw::fromSurfaceColour(0xFF112233), 0x00332211u);
    modDraw::ToolFlags tools;
    // The pen is on by default; ClearTools returns true and turns all four tools off.
    EXPECT_TRUE(tools.ToolPen);
    EXPECT_TRUE(modDraw::ClearTools(tools));
    EXPECT_FALSE(tools.ToolPen || tools.ToolEraser || tools.ToolPipette || tools.ToolFill);
}
