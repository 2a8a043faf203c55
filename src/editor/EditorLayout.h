#pragma once

#include <QRect>
#include <QSize>

// The editor's client area around a picture: the tools on top, the picture under them and
// the banner at the bottom. The design's area fits pictures up to its own size; a larger
// picture widens and lengthens the window up to the largest client area the screen allows,
// and whatever is still larger is scrolled.
struct EditorLayout {
    QSize client;      // the client area below the menu bar
    QRect pictureView; // where the picture is shown, scrolled when it is larger
    QRect banner;
};

// design: the design's client size; pictureTop: where the picture starts below the tools;
// bannerHeight: the banner's height at the bottom; largest: the largest client size that
// still fits on the screen.
EditorLayout layoutEditor(QSize design, int pictureTop, int bannerHeight, QSize picture,
                          QSize largest);
