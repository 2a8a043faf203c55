#pragma once

#include <cstdint>

// The colour a hyperlink label shows, as mouse, click and focus events arrive. Colours are
// 0x00BBGGRR values.
class HyperlinkColours {
public:
    // The label's place on the control's surface, in the same units as the event positions.
    struct Bounds {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };

    std::uint32_t LinkColor = 0xFF0000;
    std::uint32_t HoverColor = 0xFFFF80;
    std::uint32_t ActiveColor = 0x0000FF;
    std::uint32_t VisitedColor = 0x800080;
    bool Clicked = false;
    // What the label shows now.
    std::uint32_t ForeColor = 0xFF0000;

    // The mouse moved over the label; x and y are the event's coordinates.
    void moveOverLabel(const Bounds &label, double x, double y);
    // The mouse moved over the control's surface outside the label.
    void moveOverSurface(const Bounds &label, double x, double y);
    // The label was clicked (after the link was handed on).
    void click();
    // A mouse button was released over the surface outside the label.
    void releaseOverSurface();
    void focusIn();
    void focusOut();
    // Back to the link colour and the not-clicked state.
    void refresh();

private:
    // Either the horizontal or the vertical test on its own is enough; both are strict.
    static bool eitherWithin(const Bounds &label, double x, double y);
};
