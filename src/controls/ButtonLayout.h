#pragma once

#include <QChar>
#include <QStringView>

#include <vector>

// Shape and layout of the push button, free of any toolkit's windows.
namespace chameleon {

// A rectangle in pixels; right and bottom are one past its last column and row.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    PixelRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const PixelRect &) const = default;
};

// The client rectangle of w x h inset by the look's margin.
PixelRect captionArea(int look, int w, int h);

// The pixels of one row that belong to the button, [left, right).
struct RowSpan {
    int left = 0, right = 0;
};

// The window shape of a look: one span per row (empty where a row has no pixels).
std::vector<RowSpan> MakeRegion(int look, int w, int h);
int pixelCount(const std::vector<RowSpan> &region);

// The lower-case access key of a caption, or a null character when it has none. "&&" shows a
// single ampersand and is skipped once.
QChar SetAccessKeys(QStringView caption);

struct CaptionPlacement {
    PixelRect text, pressedText, picture;
};

// Where caption and picture go inside the caption area: the picture left of (0), right of
// (1), above (2) or below (3) the caption, or behind it (4); the pair is centred.
CaptionPlacement placeCaption(const PixelRect &area, int textWidth, int textHeight,
                              int pictureWidth, int pictureHeight, int picturePosition);
// Gap between picture and caption.
constexpr int PictureGap = 4;

} // namespace chameleon
