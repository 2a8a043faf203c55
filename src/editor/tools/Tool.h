#pragma once

// The editor's drawing tools beyond pen, eraser, pipette and fill: each one draws a drag (or
// a click) in picture pixels into the picture, with nothing of a window.

#include "modDraw.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

namespace tools {

enum class Kind { Line, Arrow, Rectangle, Ellipse, Highlighter, Marker, Pixelate, Crop, Text };

// What every tool draws with.
struct Style {
    QColor colour = Qt::black;
    int width = 1;
    bool filled = false;      // rectangle and ellipse
    bool antialiased = false; // shapes and text
    QFont font;               // text
};

// A tool's button and key.
struct Description {
    Kind kind;
    QString name; // German, also the menu item's caption
    QString icon; // resource path
    int key;      // Qt::Key
};
const std::vector<Description> &descriptions();
const Description &describe(Kind kind);

// A press, moves and a release make one undo step. A shape is drawn whole from the press to
// where the mouse is: while dragging, the editor puts the picture back as it was at the press
// before each draw, so draw() shows the preview and the last draw is what stays. A freehand
// tool draws on as the mouse moves: start() at the press, then draw() from the last point to
// the new one (the first from the press to itself), and nothing is put back.
class Tool {
public:
    virtual ~Tool() = default;
    // Draws the drag from `from` to `to` into `picture`; returns the pixels changed.
    virtual modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to,
                                    const Style &style) = 0;
    virtual bool freehand() const { return false; }
    // A press begins a drag.
    virtual void start() {}
    // The drag was kept as a step.
    virtual void committed() {}
};

// The highlighter: a freehand stroke of this width (in picture pixels) at a pen width, laid
// over the picture at this alpha (of 255), translucent so that what is marked stays readable.
int highlighterWidth(int penWidth);
constexpr int HighlighterAlpha = 100;

// The drawing tools; crop and text have no drawing of a drag (nullptr).
std::unique_ptr<Tool> makeTool(Kind kind);

// The numbered markers: each kept one takes the next number.
class MarkerTool : public Tool {
public:
    modDraw::PixelRect draw(QImage &picture, QPoint from, QPoint to, const Style &style) override;
    void committed() override { ++m_next; }
    int next() const { return m_next; }
    void restart() { m_next = 1; }
    void setNext(int next) { m_next = next; }

private:
    int m_next = 1;
};

// A line of text whose top left corner is `at`; returns the pixels changed (nothing drawn
// for an empty text, but its box is still returned as `box` for a caret).
modDraw::PixelRect drawText(QImage &picture, QPoint at, const QString &text, const Style &style,
                            QRect *box = nullptr);

// Where the caret stands before character `position` of such a line, one pixel wide.
QRect textCaret(const QImage &picture, QPoint at, const QString &text, int position,
                const Style &style);

// The rectangle spanned by two picture pixels, both inside it.
QRect spanned(QPoint from, QPoint to);

// The surface view of a picture in the surface's format.
modDraw::Surface surfaceOf(QImage &picture);

} // namespace tools
