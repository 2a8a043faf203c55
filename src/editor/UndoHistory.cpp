/*
 * Records painting as steps that can be undone: begin copies the whole surface into a snapshot,
 * and commit keeps the snapshot's and the surface's pixels of just the changed rectangle. Done
 * steps sit in one deque and undone ones in another. undo and redo move the newest step between
 * them through replay, which writes its before or after pixels back. A new step drops everything
 * that could be redone, and trim drops the oldest done steps while either limit is passed. A step
 * that no longer fits the surface clears the whole history.
 */
#include "UndoHistory.h"

#include <algorithm>

namespace {

using modDraw::PixelRect;
using modDraw::Surface;

// Copies the rectangle row by row into a packed vector of width w: a 3×2 rectangle gives 6 values,
// with row 1 starting at index 3. The rectangle must lie inside the surface.
void copyOut(const Surface &s, const PixelRect &r, std::vector<std::uint32_t> &out) {
    const int w = r.right - r.left;
    out.resize(std::size_t(w) * (r.bottom - r.top));
    for (int y = r.top; y < r.bottom; ++y)
        std::copy_n(s.line(y) + r.left, w, out.begin() + std::ptrdiff_t(y - r.top) * w);
}

// The reverse of copyOut; `in` must hold width × height values in the same packed order.
void copyIn(const Surface &s, const PixelRect &r, const std::vector<std::uint32_t> &in) {
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        std::copy_n(in.begin() + std::ptrdiff_t(y - r.top) * w, w, s.line(y) + r.left);
}

// Checks only the right and bottom edges; committed rectangles come from inBoth, which has already
// moved negative left and top edges to 0.
bool fits(const PixelRect &r, const Surface &s) {
    return r.right <= s.width && r.bottom <= s.height;
}

} // namespace

// The defaults are 50 steps and 64 << 20 = 67,108,864 bytes.
UndoHistory::UndoHistory(std::size_t maxSteps, std::size_t maxBytes)
    : m_maxSteps(maxSteps), m_maxBytes(maxBytes) {}

// Clamps to the surface and to the snapshot's size: area (-5,0,120,80) on a 100×60 surface begun
// at 100×60 gives (0,0,100,60). The result may be empty.
PixelRect UndoHistory::inBoth(const PixelRect &area, const Surface &surface) const {
    return {std::max(area.left, 0), std::max(area.top, 0),
            std::min({area.right, surface.width, m_snapshotWidth}),
            std::min({area.bottom, surface.height, m_snapshotHeight})};
}

// Copies width pixels per line through line(), so a surface whose stride is wider than its width
// is packed tightly. Calling begin again replaces the snapshot.
void UndoHistory::begin(const Surface &surface) {
    m_snapshotWidth = surface.width;
    m_snapshotHeight = surface.height;
    m_snapshot.resize(std::size_t(surface.width) * surface.height);
    for (int y = 0; y < surface.height; ++y)
        std::copy_n(surface.line(y), surface.width,
                    m_snapshot.begin() + std::ptrdiff_t(y) * surface.width);
    m_inStep = true;
}

void UndoHistory::commit(const Surface &surface, const PixelRect &changed, int tag) {
    if (!m_inStep)
        return;
    // The step ends here even when nothing is kept below.
    m_inStep = false;
    const PixelRect r = inBoth(changed, surface);
    if (r.isEmpty())
        return;
    Step step;
    step.rect = r;
    step.tag = tag;
    const Surface before{m_snapshot.data(), m_snapshotWidth, m_snapshotHeight, m_snapshotWidth};
    copyOut(before, r, step.before);
    copyOut(surface, r, step.after);
    // Identical pixels keep nothing, and because keep is not reached, what could be redone stays.
    if (step.before == step.after)
        return;
    keep(std::move(step));
}

void UndoHistory::commitWhole(const Surface &surface) {
    if (!m_inStep)
        return;
    m_inStep = false;
    Step step;
    step.whole = true;
    step.sizeBefore = {m_snapshotWidth, m_snapshotHeight};
    step.sizeAfter = {surface.width, surface.height};
    step.before = m_snapshot;
    copyOut(surface, {0, 0, surface.width, surface.height}, step.after);
    keep(std::move(step));
}

// The undone steps' bytes are subtracted before they are dropped, so m_bytes counts only steps
// still held.
void UndoHistory::keep(Step step) {
    for (const Step &s : m_undone)
        m_bytes -= s.bytes();
    m_undone.clear();
    m_bytes += step.bytes();
    m_done.push_back(std::move(step));
    trim();
}

// Writes snapshot pixels into the surface only while a step is open. It is const because it
// changes only the surface's pixels, not the history.
void UndoHistory::restore(const Surface &surface, const PixelRect &area) const {
    if (!m_inStep)
        return;
    const PixelRect r = inBoth(area, surface);
    if (r.isEmpty())
        return;
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        std::copy_n(m_snapshot.begin() + std::ptrdiff_t(y) * m_snapshotWidth + r.left, w,
                    surface.line(y) + r.left);
}

std::optional<UndoHistory::PictureSize> UndoHistory::sizeForUndo() const {
    if (m_done.empty() || !m_done.back().whole)
        return std::nullopt;
    return m_done.back().sizeBefore;
}

std::optional<UndoHistory::PictureSize> UndoHistory::sizeForRedo() const {
    if (m_undone.empty() || !m_undone.back().whole)
        return std::nullopt;
    return m_undone.back().sizeAfter;
}

PixelRect UndoHistory::undo(const Surface &surface) {
    return replay(m_done, m_undone, surface, &Step::before);
}

PixelRect UndoHistory::redo(const Surface &surface) {
    return replay(m_undone, m_done, surface, &Step::after);
}

// `pixels` picks the state written back: before for undo, after for redo.
PixelRect UndoHistory::replay(std::deque<Step> &from, std::deque<Step> &to, const Surface &surface,
                              std::vector<std::uint32_t> Step::*pixels) {
    if (from.empty())
        return {};
    if (from.back().whole) {
        Step &last = from.back();
        // The size that matches the pixels being written.
        const PictureSize then = pixels == &Step::before ? last.sizeBefore : last.sizeAfter;
        if (surface.width != then.width || surface.height != then.height) {
            clear(); // the caller did not give the surface the step's size
            return {};
        }
        copyIn(surface, {0, 0, then.width, then.height}, last.*pixels);
        to.push_back(std::move(last));
        from.pop_back();
        return {0, 0, then.width, then.height};
    }
    if (!fits(from.back().rect, surface)) {
        clear(); // a surface of another size: the steps belong to another picture
        return {};
    }
    // The step is moved out before copying and its rectangle is returned so the caller can repaint
    // it.
    Step step = std::move(from.back());
    from.pop_back();
    copyIn(surface, step.rect, step.*pixels);
    const PixelRect r = step.rect;
    to.push_back(std::move(step));
    return r;
}

// Also frees the snapshot's memory.
void UndoHistory::clear() {
    m_done.clear();
    m_undone.clear();
    m_bytes = 0;
    m_inStep = false;
    m_snapshot.clear();
    m_snapshot.shrink_to_fit();
}

// Drops from the front, the oldest steps. A single step larger than m_maxBytes goes too, leaving
// nothing to undo.
void UndoHistory::trim() {
    while (!m_done.empty() && (m_done.size() > m_maxSteps || m_bytes > m_maxBytes)) {
        m_bytes -= m_done.front().bytes();
        m_done.pop_front();
    }
}
