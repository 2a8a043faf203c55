/*
 * Keeps a capture frame and mirrors it into snap's selection globals, and provides the geometry
 * helpers for the loupe, the handles, the hint and the keyboard steps. Moves change only m_frame;
 * PlaceFrame writes its corners into snap::SelLeft…SelBottom and its size into SelWidth/SelHeight.
 * During a drag, mouseMove places the frame at SelLeft/SelTop plus the rounded offset since
 * mouseDown, and mouseUp adds that offset to the Sel* corners. Coordinates are kept within
 * ±FrameReach.
 */
#include "FrameSelection.h"

#include "Screen.h"
#include "snap.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace selection {

namespace {

int rounded(double v) {
    // Clamped to ±2·FrameReach before rounding, so the result fits an int; halves go to even, so
    // an offset of 2.5 becomes 2 and 3.5 becomes 4.
    return int(platform::roundHalfEven(std::clamp(v, -2.0 * FrameReach, 2.0 * FrameReach)));
}

QPoint withinReach(const QPoint &p) {
    return QPoint(std::clamp(p.x(), -FrameReach, FrameReach),
                  std::clamp(p.y(), -FrameReach, FrameReach));
}

// The frame's corners read back as the selection (right and bottom one past).
void publishCorners(const QRect &frame) {
    snap::SelLeft = frame.x();
    snap::SelTop = frame.y();
    // The width is added rather than using right(): a frame at x 10 that is 100 wide gives
    // SelRight 110, where frame.right() would be 109.
    snap::SelRight = frame.x() + frame.width();
    snap::SelBottom = frame.y() + frame.height();
}

} // namespace

QRect loupeSource(const QPoint &centre) {
    // Integer halving: for an odd span such as 31, the square starts 15 before the centre and ends
    // 15 after it.
    return QRect(centre - QPoint(LoupeSpan / 2, LoupeSpan / 2), QSize(LoupeSpan, LoupeSpan));
}

QPoint nearestCorner(const QRect &frame, const QPointF &p) {
    const QPointF middle = QRectF(frame).center();
    // Right and bottom here are QRect's inclusive edges, one less than the corners that
    // publishCorners writes.
    return QPoint(p.x() < middle.x() ? frame.left() : frame.right(),
                  p.y() < middle.y() ? frame.top() : frame.bottom());
}

namespace {

std::array<QRect, 4> placesBeside(const QPoint &anchor, const QSize &size) {
    const int left = anchor.x() - LoupeGap - size.width();
    const int right = anchor.x() + LoupeGap;
    const int above = anchor.y() - LoupeGap - size.height();
    const int below = anchor.y() + LoupeGap;
    // The order of preference is below right, below left, above right and above left of the
    // anchor, each LoupeGap away from it.
    return {QRect(QPoint(right, below), size), QRect(QPoint(left, below), size),
            QRect(QPoint(right, above), size), QRect(QPoint(left, above), size)};
}

} // namespace

QRect placeBeside(std::span<const QPoint> anchors, const QSize &size, std::span<const QRect> avoid,
                  const QRect &desktop) {
    const auto clear = [&](const QRect &place) {
        return std::none_of(avoid.begin(), avoid.end(),
                            [&](const QRect &r) { return r.intersects(place); });
    };
    // Anchors are tried in order, with all four places of one anchor before the next; the first
    // place that lies wholly on the desktop and touches nothing in avoid is taken.
    for (const QPoint &anchor : anchors)
        for (const QRect &place : placesBeside(anchor, size))
            if (desktop.contains(place) && clear(place))
                return place;
    // With no clear place, the first anchor's places are taken even if they overlap avoid, and
    // failing that the place below right, off the desktop. With no anchors, the point (0,0) is
    // used.
    const auto first = placesBeside(anchors.empty() ? QPoint() : anchors.front(), size);
    for (const QRect &place : first)
        if (desktop.contains(place))
            return place;
    return first[0];
}

QRect handleRect(const QRect &frame, int index) {
    const int right = frame.x() + frame.width();
    const int bottom = frame.y() + frame.height();
    // Handles run clockwise from the top left (0 top left, 1 top right, 2 bottom right, 3 bottom
    // left), centred on the one-past corners.
    const int x = index == 1 || index == 2 ? right : frame.x();
    const int y = index >= 2 ? bottom : frame.y();
    return QRect(x - HandleSize / 2, y - HandleSize / 2, HandleSize, HandleSize);
}

QPoint hintPosition(const QRect &frame) {
    return QPoint(frame.x() + frame.width() + HintOffset, frame.y() + frame.height() + HintOffset);
}

QPoint keyStep(int keyCode, int shift) {
    // Ten pixels with Shift alone or with Shift+Ctrl, and one otherwise, so Ctrl alone or
    // Alt+Shift keep the single step.
    const int step = shift == vbShiftMask || shift == (vbShiftMask | vbCtrlMask) ? 10 : 1;
    switch (keyCode) {
    case vbKeyRight:
        return {step, 0};
    case vbKeyLeft:
        return {-step, 0};
    case vbKeyDown:
        return {0, step};
    case vbKeyUp:
        return {0, -step};
    // Page Up, Page Down, End and Home move diagonally, laid out like those keys on a numeric
    // keypad.
    case vbKeyPageUp:
        return {step, -step};
    case vbKeyPageDown:
        return {step, step};
    case vbKeyEnd:
        return {-step, step};
    case vbKeyHome:
        return {-step, -step};
    default:
        return {};
    }
}

bool isInsideFrame(const QPointF &p, int left, int top, int right, int bottom) {
    // Strict on every side: a press exactly on the frame's edge counts as outside.
    return left < p.x() && p.x() < right && top < p.y() && p.y() < bottom;
}

std::optional<QPoint> typedPosition(const QString &text) {
    // Two whole numbers of up to nine digits each, with an optional sign, separated by a comma, a
    // semicolon or whitespace: " 12 ; -40 " gives (12, -40). Nine digits keep toInt within int
    // range.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([-+]?\\d{1,9})\\s*(?:[,;]|\\s)\\s*([-+]?\\d{1,9})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
}

void FrameSelection::moveFrameInside(const QPoint &topLeft) {
    const QSize size = frameSize();
    // Clamped so the whole frame lies on the desktop: a 100-wide frame on an 800-wide desktop gets
    // an x in 0…700. frameSize never exceeds the desktop, so the upper bound is never below 0.
    moveFrameTo(QPoint(std::clamp(topLeft.x(), 0, m_desktop.width() - size.width()),
                       std::clamp(topLeft.y(), 0, m_desktop.height() - size.height())));
    PlaceFrame();
}

void FrameSelection::moveFrameTo(const QPoint &topLeft) {
    m_frame.moveTopLeft(withinReach(topLeft));
}

void FrameSelection::setDesktopSize(const QSize &size) {
    // At least 1×1 and at most FrameReach on each side, so the clamps that use the desktop size
    // always get a valid range.
    m_desktop = size.expandedTo(QSize(1, 1)).boundedTo(QSize(FrameReach, FrameReach));
}

QRect FrameSelection::screenAt(const QPoint &p) const {
    const auto on = std::find_if(m_screens.begin(), m_screens.end(),
                                 [&](const QRect &screen) { return screen.contains(p); });
    // A point that lies on none of the listed screens is taken as lying on the whole desktop from
    // the origin.
    return on != m_screens.end() ? *on : QRect(QPoint(0, 0), m_desktop);
}

QSize FrameSelection::frameSize() const {
    // Each side of the capture size is bounded to 1…desktop size, so a stored 0 becomes 1.
    return QSize(std::clamp(snap::CaptureWidth, 1, m_desktop.width()),
                 std::clamp(snap::CaptureHeight, 1, m_desktop.height()));
}

void FrameSelection::Form_Load() {
    // One less on each side than PlaceFrame sets, with the selection size rebuilt from the corners
    // plus 1: a capture size of 100×80 gives a 99×79 frame and SelWidth/SelHeight of 100 and 80.
    m_frame.setSize(frameSize() - QSize(1, 1));
    publishCorners(m_frame);
    snap::SelWidth = std::abs(snap::SelRight - snap::SelLeft) + 1;
    snap::SelHeight = std::abs(snap::SelBottom - snap::SelTop) + 1;
}

void FrameSelection::PlaceFrame() {
    const QSize size = frameSize();
    // Resets the frame to the full capture size, also after Form_Load's smaller frame, and makes
    // its corners the published selection.
    m_frame.setSize(size);
    publishCorners(m_frame);
    snap::SelWidth = size.width();
    snap::SelHeight = size.height();
    m_dotted = false;
}

void FrameSelection::mouseDown(const QPointF &p) {
    m_dotted = true;
    // The frame is marked dotted even for a press outside it; only a press strictly inside starts
    // a drag.
    if (!isInsideFrame(p, snap::SelLeft, snap::SelTop, snap::SelRight, snap::SelBottom))
        return;
    m_start = p;
    m_last = p + QPointF(1, 1);
    m_dragging = true;
}

void FrameSelection::mouseMove(const QPointF &p) {
    if (!m_dragging)
        return;
    m_last = p;
    // Relative to where the frame was when the drag began, not to the previous move.
    m_frame.moveTopLeft(withinReach(QPoint(snap::SelLeft + rounded(p.x() - m_start.x()),
                                           snap::SelTop + rounded(p.y() - m_start.y()))));
}

void FrameSelection::mouseUp() {
    if (m_dragging) {
        // The last move's position is rounded the same way mouseMove rounded it, so the published
        // corners match where the frame was drawn.
        const int dx = rounded(m_last.x() - m_start.x());
        const int dy = rounded(m_last.y() - m_start.y());
        snap::SelLeft += dx;
        snap::SelRight += dx;
        snap::SelTop += dy;
        snap::SelBottom += dy;
        m_last = QPointF();
        m_dragging = false;
    }
    m_dotted = false;
    // PlaceFrame then resets the frame size and publishes the corners of the moved frame.
    PlaceFrame();
}

void FrameSelection::keyDown(int keyCode, int shift) {
    // Steps from the frame's current place; moveFrameTo keeps the frame within reach, but unlike
    // moveFrameInside not on the desktop.
    moveFrameTo(m_frame.topLeft() + keyStep(keyCode, shift));
    PlaceFrame();
}

} // namespace selection
