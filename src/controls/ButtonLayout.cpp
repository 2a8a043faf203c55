/*
 * Computes the button's geometry without drawing: the caption area inset from the client
 * rectangle, and the window shape as one span per row, with cut corners or an ellipse. It also
 * finds the access key of a caption and places caption and picture inside the caption area. All
 * results are plain rectangles, spans and characters in button pixels.
 */
#include "ButtonLayout.h"

#include <algorithm>
#include <cmath>

namespace chameleon {

PixelRect captionArea(int look, int w, int h) {
    const PixelRect client{0, 0, w, h};
    if (look == 14) {
        constexpr int inset = 5;
        // Look 14 insets by 5 and moves one pixel down-right: 80 x 30 gives {6, 6, 76, 26}.
        return PixelRect{inset, inset, w - inset, h - inset}.moved(1, 1);
    }
    // Looks 7 to 13 inset by 3 and all others by 4: 80 x 30 gives {4, 4, 76, 26}.
    const int inset = look >= 7 && look <= 13 ? 3 : 4;
    return {client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
}

namespace {

// The pixels removed at each corner, row by row from the corner inwards.
std::vector<int> cornerCut(int look) {
    // Entry 0 is the outermost row; looks 3 and 4 cut 2 pixels there and 1 in the next row.
    switch (look) {
    case 1:
    case 5:
    case 14:
        return {1};
    case 3:
    case 4:
        return {2, 1};
    default:
        return {};
    }
}

std::vector<RowSpan> ellipseRegion(int w, int h) {
    std::vector<RowSpan> rows(size_t(std::max(h, 0)));
    const double a = w / 2.0, b = h / 2.0;
    for (int y = 0; y < h; ++y) {
        // A pixel belongs to the ellipse when its centre lies inside.
        const double dy = (y + 0.5 - b) / b;
        // half is the ellipse's half-width at this row's centre line.
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        // left is the first pixel whose centre is at least a - half, and right is one past the
        // last whose centre is at most a + half; for 10 x 4, row 0 gives [2, 8) and row 1 gives
        // [0, 10).
        const int left = std::clamp(int(std::ceil(a - half - 0.5)), 0, w);
        // Clamping right to at least left keeps every span non-negative.
        const int right = std::clamp(int(std::floor(a + half - 0.5)) + 1, left, w);
        rows[size_t(y)] = {left, right};
    }
    return rows;
}

} // namespace

std::vector<RowSpan> MakeRegion(int look, int w, int h) {
    // A zero or negative size has no rows at all.
    if (w <= 0 || h <= 0)
        return {};
    if (look == 13)
        return ellipseRegion(w, h);
    std::vector<RowSpan> rows(size_t(h), RowSpan{0, w});
    const std::vector<int> cut = cornerCut(look);
    // Row i from the top and row i from the bottom are cut together; on a one-row button both name
    // the same row, and rows past h are never touched.
    for (size_t i = 0; i < cut.size() && int(i) < h; ++i) {
        RowSpan &top = rows[i];
        RowSpan &bottom = rows[size_t(h) - 1 - i];
        if (look == 5) {
            // Only the top-right and the bottom-left corner.
            top.right = std::max(top.left, w - cut[i]);
            bottom.left = std::min(bottom.right, cut[i]);
            continue;
        }
        // Look 3 at 20 x 10 gives rows 0 and 9 as [2, 18) and rows 1 and 8 as [1, 19).
        for (RowSpan *row : {&top, &bottom}) {
            row->left = std::min(cut[i], w);
            row->right = std::max(row->left, w - cut[i]);
        }
    }
    return rows;
}

int pixelCount(const std::vector<RowSpan> &region) {
    int count = 0;
    for (const RowSpan &row : region)
        count += row.right - row.left;
    return count;
}

QChar SetAccessKeys(QStringView caption) {
    const qsizetype first = caption.indexOf(u'&');
    // No key when the caption is too short, has no ampersand, or ends in its first one.
    if (caption.size() < 2 || first < 0 || first == caption.size() - 1)
        return {};
    QChar key = caption.at(first + 1);
    // A doubled ampersand is literal, so the search resumes after it: "Save && &Quit" yields 'q'.
    if (key == u'&') {
        const qsizetype next = caption.indexOf(u'&', first + 2);
        if (next < 0 || next + 1 >= caption.size())
            return {};
        key = caption.at(next + 1);
        // A second doubled ampersand gives no key.
        if (key == u'&')
            return {};
    }
    return key.toLower();
}

CaptionPlacement placeCaption(const PixelRect &area, int textWidth, int textHeight,
                              int pictureWidth, int pictureHeight, int picturePosition) {
    const bool picture = pictureWidth > 0 && pictureHeight > 0;
    // The gap is used only when both picture and caption have a size.
    const int gap = picture && textWidth > 0 && textHeight > 0 ? PictureGap : 0;
    const bool sideBySide = picturePosition == 0 || picturePosition == 1;
    const bool stacked = picturePosition == 2 || picturePosition == 3;
    // Positions 0 and 1 add widths and 2 and 3 add heights; otherwise the pair's extent is the
    // larger of the two.
    const int totalWidth =
        sideBySide && picture ? pictureWidth + gap + textWidth : std::max(textWidth, pictureWidth);
    const int totalHeight =
        stacked && picture ? pictureHeight + gap + textHeight : std::max(textHeight, pictureHeight);
    // left and top are the corner of the centred pair, while centreX, centreY, pictureX and
    // pictureY centre each item alone.
    const int left = area.left + (area.width() - totalWidth) / 2;
    const int top = area.top + (area.height() - totalHeight) / 2;
    const int centreX = area.left + (area.width() - textWidth) / 2;
    const int centreY = area.top + (area.height() - textHeight) / 2;
    const int pictureX = area.left + (area.width() - pictureWidth) / 2;
    const int pictureY = area.top + (area.height() - pictureHeight) / 2;

    CaptionPlacement place;
    int textX = centreX, textY = centreY;
    if (!picture) {
        // Without a picture its rectangle is empty, at the point where a zero-size picture would
        // be centred.
        place.picture = {pictureX, pictureY, pictureX, pictureY};
    } else if (picturePosition == 0) {
        // With area {4, 4, 76, 26}, text 30 x 13 and picture 16 x 16, the pair is 50 wide, so the
        // picture gets {15, 7, 31, 23} and the text {35, 8, 65, 21}.
        place.picture = {left, pictureY, left + pictureWidth, pictureY + pictureHeight};
        textX = place.picture.right + gap;
    } else if (picturePosition == 1) {
        textX = left;
        const int x = left + textWidth + gap;
        place.picture = {x, pictureY, x + pictureWidth, pictureY + pictureHeight};
    } else if (picturePosition == 2) {
        place.picture = {pictureX, top, pictureX + pictureWidth, top + pictureHeight};
        textY = place.picture.bottom + gap;
    } else if (picturePosition == 3) {
        textY = top;
        const int y = top + textHeight + gap;
        place.picture = {pictureX, y, pictureX + pictureWidth, y + pictureHeight};
    } else {
        // Position 4 and any other value centre the picture behind a centred caption.
        place.picture = {pictureX, pictureY, pictureX + pictureWidth, pictureY + pictureHeight};
    }
    place.text = {textX, textY, textX + textWidth, textY + textHeight};
    // The pressed caption sits one pixel right and down.
    place.pressedText = place.text.moved(1, 1);
    return place;
}

} // namespace chameleon
