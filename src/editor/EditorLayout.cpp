/*
 * Computes the editor's client size and the rectangles of the picture view and banner: the client
 * grows toward the picture's size, capped by `largest` but never below the design, and the view
 * takes the height between tools and banner.
 */
#include "EditorLayout.h"

#include <algorithm>

EditorLayout layoutEditor(QSize design, int pictureTop, int bannerHeight, QSize picture,
                          QSize largest) {
    // Room the design leaves for the picture, e.g. height 416, top 128, banner 33 gives 255.
    const int designView = design.height() - pictureTop - bannerHeight;
    const int wantedWidth = std::max(design.width(), picture.width());
    const int wantedHeight = pictureTop + std::max(designView, picture.height()) + bannerHeight;
    // Never smaller than the design, even on a screen too small for it.
    const QSize client(std::max(design.width(), std::min(wantedWidth, largest.width())),
                       std::max(design.height(), std::min(wantedHeight, largest.height())));
    // Taken from the clamped client, so a picture taller than this view is scrolled.
    const int view = client.height() - pictureTop - bannerHeight;
    return {client, QRect(0, pictureTop, client.width(), view),
            QRect(0, client.height() - bannerHeight, client.width(), bannerHeight)};
}
