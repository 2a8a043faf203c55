/*
 * Drives a HyperlinkColours object through scripted pointer, click, focus and refresh events and
 * checks its ForeColor after each one. This fixes the order in which the link, hover, active and
 * visited colours replace one another. A second test follows the Clicked flag through click and
 * refresh.
 */
#include "HyperlinkColours.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The expected ForeColor values. A fresh object shows Link, as the focus-before-click case shows.
constexpr std::uint32_t Link = 0xFF0000, Hover = 0xFFFF80, Active = 0x0000FF, Visited = 0x800080;

// The label lies at (10, 5), 40 × 12, on the control's surface.
const HyperlinkColours::Bounds Label{10, 5, 40, 12};

// One event for each HyperlinkColours call. Only the two move events use the step's x and y.
enum class Event { OverLabel, OverSurface, Click, Release, FocusIn, FocusOut, Refresh };

struct Step {
    Event event;
    double x = 0, y = 0;
    std::uint32_t colour; // shown afterwards
};

struct Case {
    const char *name;
    std::vector<Step> steps;
};

void apply(HyperlinkColours &c, const Step &s) {
    switch (s.event) {
    case Event::OverLabel:
        c.moveOverLabel(Label, s.x, s.y);
        break;
    case Event::OverSurface:
        c.moveOverSurface(Label, s.x, s.y);
        break;
    case Event::Click:
        c.click();
        break;
    case Event::Release:
        c.releaseOverSurface();
        break;
    case Event::FocusIn:
        c.focusIn();
        break;
    case Event::FocusOut:
        c.focusOut();
        break;
    case Event::Refresh:
        c.refresh();
        break;
    }
}

} // namespace

TEST(HyperlinkColours, EventsChangeTheColourAsALinkDoes) {
    // The label spans x from 10 to 50 and y from 5 to 17. A move counts as over it when either
    // coordinate lies strictly inside its range, for entering and for leaving alike. Leaving at
    // (60, 30) is outside both ranges, so the hover colour stays.
    const Case cases[] = {
        {"hover inside, then leave across the label's width",
         {{Event::OverLabel, 20, 8, Hover}, {Event::OverSurface, 20, 30, Link}}},
        {"the horizontal test alone suffices", {{Event::OverLabel, 11, 100, Hover}}},
        {"the vertical test alone suffices", {{Event::OverLabel, 0, 6, Hover}}},
        {"both tests are strict: on the edges nothing changes",
         {{Event::OverLabel, 10, 5, Link}, {Event::OverLabel, 50, 17, Link}}},
        {"leaving diagonally, outside both ranges, keeps the hover colour",
         {{Event::OverLabel, 20, 8, Hover}, {Event::OverSurface, 60, 30, Hover}}},
        {"leaving beside the label, within its height",
         {{Event::OverLabel, 20, 8, Hover}, {Event::OverSurface, 60, 10, Link}}},
        {"a click shows the active colour and ends hovering",
         {{Event::OverLabel, 20, 8, Hover},
          {Event::Click, 0, 0, Active},
          {Event::OverLabel, 20, 8, Active},
          {Event::OverSurface, 20, 30, Active}}},
        {"focus after a click: active in, visited out",
         {{Event::Click, 0, 0, Active},
          {Event::FocusOut, 0, 0, Visited},
          {Event::FocusIn, 0, 0, Active},
          {Event::FocusOut, 0, 0, Visited}}},
        {"focus before a click changes nothing",
         {{Event::FocusIn, 0, 0, Link}, {Event::FocusOut, 0, 0, Link}}},
        {"a release over the surface always shows the visited colour",
         {{Event::Release, 0, 0, Visited}}},
        {"refresh after a click restores the link colour and hovering",
         {{Event::Click, 0, 0, Active},
          {Event::Refresh, 0, 0, Link},
          {Event::OverLabel, 20, 8, Hover}}},
    };
    // Each case gets a fresh object, so no colour or click state carries over from an earlier
    // case.
    for (const Case &c : cases) {
        HyperlinkColours colours;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            apply(colours, c.steps[i]);
            EXPECT_EQ(colours.ForeColor, c.steps[i].colour) << c.name << ", step " << i;
        }
    }
}

// Clicked is set by click and cleared again by refresh.
TEST(HyperlinkColours, ClickedFollowsClickAndRefresh) {
    HyperlinkColours colours;
    EXPECT_FALSE(colours.Clicked);
    colours.click();
    EXPECT_TRUE(colours.Clicked);
    colours.refresh();
    EXPECT_FALSE(colours.Clicked);
}
