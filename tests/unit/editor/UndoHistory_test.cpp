/*
 * Checks the undo history on a 16 × 16 canvas of 32-bit pixels. Every step is opened by begin
 * before drawing, then closed by commit with the changed rectangle, or by commitWhole when the
 * picture changes size. Undo and redo are compared with saved copies of the whole pixel vector, so
 * any pixel put back wrongly shows. The tests also cover a new step dropping the redo side,
 * unchanged steps not being kept, the oldest steps going at the step and byte limits, and a
 * surface of an unexpected size dropping the steps instead of being written.
 */
#include "UndoHistory.h"

#include <gtest/gtest.h>

#include <vector>

using modDraw::PixelRect;
using modDraw::Surface;

namespace {

struct Canvas {
    // Every pixel starts as 0xFFFFFFFF, the white that the white-on-white case paints again.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(16 * 16, 0xFFFFFFFF);
    // Each call makes a new view of the same vector, so what one view draws is seen by the next
    // view and by the pixel comparisons.
    Surface surface() { return {pixels.data(), 16, 16, 16}; }
};

// One step: a dot of the colour at x, y.
void paint(UndoHistory &history, Canvas &c, int x, int y, std::uint32_t colour, int width = 3) {
    // begin comes before the dot is drawn so the step can see the pixels as they were; commit then
    // gets the rectangle that setDot reports as changed.
    history.begin(c.surface());
    history.commit(c.surface(), modDraw::setDot(c.surface(), x, y, width, colour));
}

} // namespace

TEST(UndoHistory, UndoAndRedoWalkThroughTheStepsInOrder) {
    Canvas c;
    UndoHistory history;
    const auto blank = c.pixels;
    paint(history, c, 2, 2, 0xFF000000);
    const auto afterOne = c.pixels;
    paint(history, c, 3, 3, 0xFFFF0000); // overlaps the first
    const auto afterTwo = c.pixels;

    // Undo returns the rectangle it wrote back: the second dot, width 3 at 3, 3, starts at 3 - 3 /
    // 2 = 2 and ends at 2 + 3 = 5.
    EXPECT_EQ(history.undo(c.surface()), (PixelRect{2, 2, 5, 5}));
    EXPECT_EQ(c.pixels, afterOne);
    history.undo(c.surface());
    EXPECT_EQ(c.pixels, blank);
    EXPECT_FALSE(history.canUndo());
    // With nothing left to undo, undo gives an empty rectangle.
    EXPECT_TRUE(history.undo(c.surface()).isEmpty());

    history.redo(c.surface());
    EXPECT_EQ(c.pixels, afterOne);
    history.redo(c.surface());
    EXPECT_EQ(c.pixels, afterTwo);
    EXPECT_FALSE(history.canRedo());
}

TEST(UndoHistory, ANewStepDropsWhatCouldBeRedoneAndAStepWithoutChangeIsNotKept) {
    Canvas c;
    UndoHistory history;
    paint(history, c, 2, 2, 0xFF000000);
    history.undo(c.surface());
    // Painting after an undo throws away the undone step, so it can no longer be redone.
    paint(history, c, 8, 8, 0xFF0000FF);
    EXPECT_FALSE(history.canRedo());
    history.undo(c.surface());
    EXPECT_FALSE(history.canUndo());

    // No pixel changes here, so the step is not kept and the history stays empty.
    paint(history, c, 8, 8, 0xFFFFFFFF); // white on white
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, AStepCanGatherSeveralChangesAndKeepsOnlyTheirRectangle) {
    Canvas c;
    UndoHistory history;
    history.begin(c.surface());
    PixelRect changed = modDraw::setDot(c.surface(), 1, 1, 1, 0xFF000000);
    changed.unite(modDraw::setDot(c.surface(), 4, 2, 1, 0xFF000000));
    history.commit(c.surface(), changed);
    // Dots at 1, 1 and 4, 2 unite to the rectangle from 1, 1 to 5, 3; only those 8 pixels of 4
    // bytes are kept, once before and once after, not the whole 16 × 16 picture.
    EXPECT_EQ(history.bytesKept(), 2u * 4 * 2 * 4); // 4 × 2 pixels, before and after
    history.undo(c.surface());
    EXPECT_EQ(c.pixels, Canvas().pixels);
}

TEST(UndoHistory, OldestStepsGoAtTheLimitsAndClearForgetsEverything) {
    Canvas c;
    // A limit of three steps and a byte limit of 1 << 20, which five small dots stay far below, so
    // the step count alone drops the two oldest of the five.
    UndoHistory history(3, 1 << 20);
    for (int i = 0; i < 5; ++i)
        paint(history, c, 2 * i + 2, 2, 0xFF000000 + std::uint32_t(i));
    int undone = 0;
    while (history.canUndo())
        history.undo(c.surface()), ++undone;
    EXPECT_EQ(undone, 3);
    EXPECT_NE(c.pixels, Canvas().pixels); // the first two steps stay

    // A 3 × 3 dot costs 2 × 9 × 4 = 72 bytes, so a second step would reach 144, and the first is
    // dropped to stay within 100.
    UndoHistory small(50, 100); // room for one step of 3 × 3 pixels, before and after
    paint(small, c, 4, 4, 0xFF00FF00);
    paint(small, c, 9, 9, 0xFF00FF00);
    EXPECT_LE(small.bytesKept(), 100u);
    small.undo(c.surface());
    EXPECT_FALSE(small.canUndo());

    // One step is redone first so that clear is seen to forget the redo side as well as the undo
    // side.
    history.redo(c.surface());
    history.clear();
    EXPECT_FALSE(history.canUndo() || history.canRedo());
    EXPECT_EQ(history.bytesKept(), 0u);
}

TEST(UndoHistory, StepsOfAnotherPictureSizeAreDroppedNotWrittenOutside) {
    Canvas c;
    UndoHistory history;
    // The dot at 14, 14 lies outside an 8 × 8 picture, so writing it back there would land beyond
    // that buffer.
    paint(history, c, 14, 14, 0xFF000000);
    std::vector<std::uint32_t> smaller(8 * 8, 0xFFFFFFFF);
    // On a surface of another size the undo writes nothing, returns an empty rectangle and drops
    // the steps.
    EXPECT_TRUE(history.undo(Surface{smaller.data(), 8, 8, 8}).isEmpty());
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, AStepThatChangesThePicturesSizeIsKeptWholeAndAsksForItsSizeBack) {
    Canvas c;
    UndoHistory history;
    paint(history, c, 2, 2, 0xFF000000);
    const auto painted = c.pixels;
    // A crop to the 4 × 3 pixels from 1, 1.
    history.begin(c.surface());
    std::vector<std::uint32_t> cropped;
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            cropped.push_back(c.pixels[std::size_t(y * 16 + x)]);
    Surface small{cropped.data(), 4, 3, 4};
    // commitWhole keeps the whole picture rather than a rectangle, since the size changes;
    // sizeForUndo then names the 16 × 16 size the undo needs.
    history.commitWhole(small);
    ASSERT_TRUE(history.canUndo());
    const auto size = history.sizeForUndo();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 16);
    EXPECT_EQ(size->height, 16);

    // Given the size it asks for, the whole picture comes back; the step before still fits.
    std::vector<std::uint32_t> whole(16 * 16, 0);
    EXPECT_EQ(history.undo({whole.data(), 16, 16, 16}), (PixelRect{0, 0, 16, 16}));
    EXPECT_EQ(whole, painted);
    // The next step to undo, the dot, was made on a 16 × 16 picture like the one now given, so no
    // other size is asked for.
    EXPECT_FALSE(history.sizeForUndo());
    ASSERT_TRUE(history.sizeForRedo());
    EXPECT_EQ(history.sizeForRedo()->width, 4);
    history.undo({whole.data(), 16, 16, 16});
    EXPECT_EQ(whole, std::vector<std::uint32_t>(16 * 16, 0xFFFFFFFF));

    history.redo({whole.data(), 16, 16, 16});
    std::vector<std::uint32_t> again(4 * 3, 0);
    // Redoing the crop needs a 4 × 3 surface, the size sizeForRedo asked for.
    history.redo({again.data(), 4, 3, 4});
    EXPECT_EQ(again, cropped);
    // A surface of another size than asked for drops the steps and is left alone.
    EXPECT_TRUE(history.undo({again.data(), 4, 3, 4}).isEmpty());
    EXPECT_EQ(again, cropped);
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, RestorePutsBackThePixelsAsAtTheStepsBeginning) {
    Canvas c;
    UndoHistory history;
    const auto blank = c.pixels;
    history.begin(c.surface());
    PixelRect drawn = modDraw::setDot(c.surface(), 5, 5, 5, 0xFF000000);
    // restore writes back the pixels saved by begin inside the given rectangle while the step
    // stays open, so later drawing is still compared with the blank picture.
    history.restore(c.surface(), drawn);
    EXPECT_EQ(c.pixels, blank);
    drawn.unite(modDraw::setDot(c.surface(), 9, 9, 3, 0xFF000000));
    history.commit(c.surface(), drawn);
    history.undo(c.surface());
    EXPECT_EQ(c.pixels, blank);
}
