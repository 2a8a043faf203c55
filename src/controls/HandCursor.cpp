/*
 * Builds a 17 by 19 cursor image from the text grid below. '#' pixels are black, '.' pixels are
 * white and blanks stay transparent; the hot spot is at column 6 of the top row.
 */
#include "HandCursor.h"

#include <QImage>
#include <QPixmap>

QCursor handCursor() {
    // '#' outline, '.' fill, blank transparent; the finger tip is the hot spot.
    static const char *const rows[] = {
        "     ##          ", "    #..#         ", "    #..#         ", "    #..#         ",
        "    #..#         ", "    #..###       ", "    #..#..###    ", "    #..#..#..##  ",
        " ## #..#..#..#.# ", " #..#........#.# ", " #...#.........# ", "  #............# ",
        "   #...........# ", "   #...........# ", "    #.........#  ", "    #.........#  ",
        "     #.......#   ", "     #.......#   ", "     #########   ",
    };
    // The number of rows sets the height, so every row string must hold at least 17 characters.
    constexpr int height = int(std::size(rows));
    constexpr int width = 17;
    QImage image(width, height, QImage::Format_ARGB32);
    // Starting fully transparent is what leaves the blank characters clear.
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rows[y][x] == '#')
                image.setPixel(x, y, qRgb(0, 0, 0));
            else if (rows[y][x] == '.')
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
    return QCursor(QPixmap::fromImage(image), 6, 0);
}
