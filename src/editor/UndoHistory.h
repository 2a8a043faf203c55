#pragma once

#include "modDraw.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// Steps of painting that can be taken back and done again. A step keeps only the rectangle
// it changed, before and after; the oldest steps go when either limit is passed.
class UndoHistory {
public:
    explicit UndoHistory(std::size_t maxSteps = 50, std::size_t maxBytes = 64u << 20);

    // Before a step: remembers the surface as it is.
    void begin(const modDraw::Surface &surface);
    // After the step (and any painting that belongs to it): keeps what changed inside
    // `changed`. A step that changed nothing is not kept. Clears what could be redone.
    // `tag` is the caller's own mark for the step (0: none), told back before it is undone or
    // redone.
    void commit(const modDraw::Surface &surface, const modDraw::PixelRect &changed, int tag = 0);
    // After a step that gave the picture a new size (a crop): keeps the whole picture before
    // and after it.
    void commitWhole(const modDraw::Surface &surface);
    // Puts the pixels of `area` back as they were when the step began (a preview redrawn).
    void restore(const modDraw::Surface &surface, const modDraw::PixelRect &area) const;
    // True while a step is begun and not yet committed.
    bool inStep() const { return m_inStep; }

    // Puts the surface back as before the last step / as after the step last undone; returns
    // the pixels changed, empty when there was nothing to do.
    modDraw::PixelRect undo(const modDraw::Surface &surface);
    modDraw::PixelRect redo(const modDraw::Surface &surface);
    // For a step that changed the picture's size: the size the surface must be given before
    // undo() / redo() writes it back; none for a step that kept the size.
    struct PictureSize {
        int width = 0, height = 0;
    };
    std::optional<PictureSize> sizeForUndo() const;
    int tagForUndo() const { return m_done.empty() ? 0 : m_done.back().tag; }
    int tagForRedo() const { return m_undone.empty() ? 0 : m_undone.back().tag; }
    std::optional<PictureSize> sizeForRedo() const;
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }

    // A new picture: nothing of the old one can be undone.
    void clear();
    std::size_t bytesKept() const { return m_bytes; }

private:
    struct Step {
        modDraw::PixelRect rect;
        std::vector<std::uint32_t> before, after;
        // For a whole-picture step: the sizes before and after it; rect is the larger one.
        PictureSize sizeBefore, sizeAfter;
        bool whole = false;
        int tag = 0;
        std::size_t bytes() const { return (before.size() + after.size()) * 4; }
    };
    void trim();
    void keep(Step step);
    // The part of `area` on both the surface and the picture as the step began.
    modDraw::PixelRect inBoth(const modDraw::PixelRect &area,
                              const modDraw::Surface &surface) const;
    // Writes the last step of `from` back in its state `pixels` and moves it to `to`.
    modDraw::PixelRect replay(std::deque<Step> &from, std::deque<Step> &to,
                              const modDraw::Surface &surface,
                              std::vector<std::uint32_t> Step::*pixels);

    std::size_t m_maxSteps;
    std::size_t m_maxBytes;
    std::vector<std::uint32_t> m_snapshot;
    int m_snapshotWidth = 0, m_snapshotHeight = 0;
    bool m_inStep = false;
    std::deque<Step> m_done;
    std::deque<Step> m_undone;
    std::size_t m_bytes = 0;
};
