/*
 * Moves the hyperlink's ForeColor between its four colours as events arrive. Clicked is set by
 * click and cleared by refresh. While it is set, mouse moves change nothing, and focus changes
 * switch between the active and visited colours.
 */
#include "HyperlinkColours.h"

// Example: with a label at left 10, width 50, x 30 passes whatever y is, and x 10 fails because
// the tests are strict.
bool HyperlinkColours::eitherWithin(const Bounds &label, double x, double y) {
    const bool across = label.left < x && x < label.left + label.width;
    const bool down = label.top < y && y < label.top + label.height;
    return across || down;
}

void HyperlinkColours::moveOverLabel(const Bounds &label, double x, double y) {
    if (!Clicked && eitherWithin(label, x, y))
        ForeColor = HoverColor;
}

void HyperlinkColours::moveOverSurface(const Bounds &label, double x, double y) {
    if (!Clicked && eitherWithin(label, x, y))
        ForeColor = LinkColor;
}

void HyperlinkColours::click() {
    Clicked = true;
    ForeColor = ActiveColor;
}

void HyperlinkColours::releaseOverSurface() {
    ForeColor = VisitedColor;
}

void HyperlinkColours::focusIn() {
    if (Clicked)
        ForeColor = ActiveColor;
}

void HyperlinkColours::focusOut() {
    if (Clicked)
        ForeColor = VisitedColor;
}

void HyperlinkColours::refresh() {
    ForeColor = LinkColor;
    Clicked = false;
}
