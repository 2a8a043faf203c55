/*
 * Runs each listed MousePointer number through platform::cursorOf and platform::setMousePointer
 * and checks the resulting Qt cursor shape. It checks that only non-default numbers set the
 * widget's cursor attribute and that the screen pointer reads back what was set. The unknown
 * number 99 gives an arrow shape.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

TEST(MousePointer, NumbersGiveTheirShapes) {
    const std::pair<int, Qt::CursorShape> cases[] = {
        {platform::vbDefault, Qt::ArrowCursor},
        {platform::vbCrosshair, Qt::CrossCursor},
        {platform::vbHourglass, Qt::WaitCursor},
        {platform::vbArrowHourglass, Qt::BusyCursor},
        {platform::vbArrowQuestion, Qt::WhatsThisCursor},
        {platform::vbSizeAll, Qt::SizeAllCursor},
        {99, Qt::ArrowCursor},
    };
    QWidget widget;
    for (const auto &[pointer, shape] : cases) {
        EXPECT_EQ(platform::cursorOf(pointer).shape(), shape) << pointer;
        platform::setMousePointer(&widget, pointer);
        EXPECT_EQ(widget.cursor().shape(), shape) << pointer;
        EXPECT_EQ(widget.testAttribute(Qt::WA_SetCursor), pointer != platform::vbDefault);
        // Only shapes other than the arrow are tried on the screen pointer, which is set back to
        // the default afterwards.
        if (shape != Qt::ArrowCursor) {
            platform::setScreenMousePointer(pointer);
            EXPECT_EQ(platform::screenMousePointer(), pointer);
        }
    }
    platform::setScreenMousePointer(platform::vbDefault);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}
