#pragma once

#include "snap.h"

#include <QRect>

#include <gtest/gtest.h>

// The selection outcome is the frame as it stands: its corners, one past on the right
// and bottom, and the capture size.
inline void expectSelection(const QRect &frame, int left, int top) {
    EXPECT_EQ(frame, QRect(left, top, snap::CaptureWidth, snap::CaptureHeight));
    EXPECT_EQ(snap::SelLeft, left);
    EXPECT_EQ(snap::SelTop, top);
    EXPECT_EQ(snap::SelRight, left + snap::CaptureWidth);
    EXPECT_EQ(snap::SelBottom, top + snap::CaptureHeight);
    EXPECT_EQ(snap::SelWidth, snap::CaptureWidth);
    EXPECT_EQ(snap::SelHeight, snap::CaptureHeight);
}
