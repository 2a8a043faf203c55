#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// The selection frame of the full-screen window as plain state: where the frame is, the
// drag in progress, and what that means for the selection outcome in snap. All
// coordinates are physical screen pixels.
namespace selection {

constexpr int HandleSize = 10;
constexpr int HintOffset = 5;
// How far the frame may wander off the desktop: far beyond any screen, yet every corner,
// handle and hint position stays well inside 32 bits.
constexpr int FrameReach = 1 << 24;

// Key codes and shift-state bits as the key handlers receive them.
enum KeyCode {
    vbKeyReturn = 13,
    vbKeyEscape = 27,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyF1 = 112,
};
enum ShiftMask { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Handle index (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left), centred on its
// corner; the right and bottom corners lie one past the frame's last pixel.
QRect handleRect(const QRect &frame, int index);
// Top-left corner of the hint label: right of and below the frame's bottom-right corner.
QPoint hintPosition(const QRect &frame);
// How far a key moves the frame: 1 pixel, 10 with Shift (alone or with Ctrl). Nothing
// for keys that do not move it.
QPoint keyStep(int keyCode, int shift);
// Strictly inside: a point on the frame's left or top line, or at its right or bottom
// edge, is not.
bool isInsideFrame(const QPointF &p, int left, int top, int right, int bottom);
// A place typed as "X,Y" (blanks, a semicolon or blanks alone also separate): none unless
// it is two whole numbers.
std::optional<QPoint> typedPosition(const QString &text);

// The loupe enlarges LoupeSpan × LoupeSpan screen pixels around the one it looks at, each
// to LoupeZoom × LoupeZoom screen pixels, and stands LoupeGap pixels away from it.
constexpr int LoupeSpan = 15;
constexpr int LoupeZoom = 8;
constexpr int LoupeGap = 16;
// The screen pixels the loupe enlarges, `centre` in their middle.
QRect loupeSource(const QPoint &centre);
// The frame's corner pixel nearest to `p`: where the loupe looks while the frame is dragged.
QPoint nearestCorner(const QRect &frame, const QPointF &p);
// Where a box of `size` stands beside the first anchor: the first of below-right,
// below-left, above-right and above-left that lies on `desktop` and clear of everything in
// `avoid`; failing that the same beside the next anchors; failing that the first place
// beside the first anchor that is on the desktop, failing that its below-right.
QRect placeBeside(std::span<const QPoint> anchors, const QSize &size, std::span<const QRect> avoid,
                  const QRect &desktop);

class FrameSelection {
public:
    // shpBox: the frame as it stands on the screen.
    const QRect &frame() const { return m_frame; }
    bool borderDotted() const { return m_dotted; }
    bool dragging() const { return m_dragging; }

    // Where the next selection starts (the frame keeps its size).
    void moveFrameTo(const QPoint &topLeft);
    // Where the next selection starts, with the whole frame on the desktop.
    void moveFrameInside(const QPoint &topLeft);
    // The desktop in physical pixels: a capture size beyond it is limited to it.
    void setDesktopSize(const QSize &size);
    // The capture size as the frame takes it: at least 1, at most the desktop.
    QSize frameSize() const;
    QSize desktopSize() const { return m_desktop; }
    // The monitors' parts of the desktop (none: the desktop is one screen).
    void setScreens(std::vector<QRect> screens) { m_screens = std::move(screens); }
    // The screen that `p` is on; the whole desktop where no screen is.
    QRect screenAt(const QPoint &p) const;

    void Form_Load();
    // Gives the frame the capture size and publishes its corners as the selection.
    void PlaceFrame();

    void mouseDown(const QPointF &p);
    void mouseMove(const QPointF &p);
    void mouseUp();
    void keyDown(int keyCode, int shift);

private:
    QRect m_frame{20, 20, 128, 128};
    QSize m_desktop{65535, 65535};
    std::vector<QRect> m_screens;
    bool m_dotted = false;
    bool m_dragging = false;
    QPointF m_start;
    QPointF m_last;
};

} // namespace selection
