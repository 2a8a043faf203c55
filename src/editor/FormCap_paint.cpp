// The drawing surface's mouse events and the undo history of what they paint.
#include "FormCap.h"

#include "Canvas.h"
#include "DeviceContext.h"
#include "MousePointer.h"
#include "PictureBox.h"
#include "snap.h"

#include <QAction>

// Wraps the picture box's pixels as a 32-bit surface. The view gives its row stride in bytes and
// the surface counts it in pixels, so it is divided by 4: a 1024-byte stride becomes 256 pixels.
modDraw::Surface FormCap::surface() {
    const platform::PixelView view = picS->hdc()->pixels();
    return {reinterpret_cast<std::uint32_t *>(view.bits), view.width, view.height,
            std::ptrdiff_t(view.stride / 4)};
}

// Adds each painted rectangle to the step's changed area, which endStep passes to the history, and
// repaints only that part of the canvas. An empty rectangle is dropped, so it neither widens the
// step nor causes a repaint.
void FormCap::surfaceChanged(const modDraw::PixelRect &changed) {
    if (changed.isEmpty())
        return;
    m_stepChanged.unite(changed);
    m_canvas->updatePixels(changed);
}

// Commits the open step with everything painted since it began, then empties that area so the next
// step starts fresh. With no step open it does nothing, so callers can call it without checking
// first.
void FormCap::endStep(int tag) {
    if (!m_history.inStep())
        return;
    m_history.commit(surface(), m_stepChanged, tag);
    m_stepChanged = {};
    updateUndoItems();
}

void FormCap::updateUndoItems() {
    m_rueckgaengig->setEnabled(m_history.canUndo());
    m_wiederholen->setEnabled(m_history.canRedo());
}

// A left press takes the drawing colour from the left swatch before anything else; other buttons
// keep the colour set last. While a drawing tool is chosen, the press goes to it and no step is
// opened here.
void FormCap::picS_MouseDown(int button, int x, int y) {
    if (button == 1)
        snap::DrawColor = snap::ColorL;
    if (m_drawing)
        return drawPress(button, x, y);
    const modDraw::Surface s = surface();
    endStep(); // a press while another button still drags starts a step of its own
    m_history.begin(s);
    if (tools.ToolPen) {
        surfaceChanged(
            modDraw::setDot(s, x, y, picS->drawWidth, modDraw::toSurfaceColour(snap::DrawColor)));
    } else if (tools.ToolEraser) {
        surfaceChanged(modDraw::setDot(s, x, y, picS->drawWidth, picS->backColor().rgb()));
    } else if (tools.ToolPipette) {
        PickColor(x, y, button);
    } else if (tools.ToolFill) {
        picS->fillColor = QColor::fromRgb(modDraw::toSurfaceColour(snap::DrawColor));
        // Only the solid style is ever set; a transparent brush would paint nothing.
        if (picS->fillStyle != 1)
            surfaceChanged(modDraw::FloodFillAt(s, x, y, picS->fillColor.rgb()));
    }
    // The eraser's step goes on while it is dragged.
    if (!tools.ToolEraser)
        endStep();
}

void FormCap::picS_MouseMove(int button, int x, int y) {
    if (m_drawing)
        return drawMove(button, x, y);
    platform::setMousePointer(picS, platform::vbCrosshair);
    // A drag with the eraser opens a step when none is open, so every dot of one drag lands in a
    // single step until the release commits it.
    if ((button == 1 || button == 2) && tools.ToolEraser) {
        if (!m_history.inStep())
            m_history.begin(surface());
        surfaceChanged(modDraw::setDot(surface(), x, y, picS->drawWidth, picS->backColor().rgb()));
    }
}

void FormCap::picS_MouseUp(int button, int x, int y) {
    if (m_drawing)
        return drawRelease(button, x, y);
    endStep();
}

void FormCap::PickColor(int x, int y, int button) {
    const auto colour = modDraw::PickColor(surface(), x, y, button, snap::ColorL, snap::ColorR);
    // When modDraw::PickColor finds no colour, the left swatch keeps the one it has.
    if (colour)
        picColorL->setBackColor(QColor::fromRgb(modDraw::toSurfaceColour(*colour)));
}

// Ends any drawing in progress first. A crop's step needs the surface at its earlier size before
// replay, or the history is cleared. The tag is read before undo moves the step to the redo side.
void FormCap::m_rueckgaengig_Click() {
    finishDrawing();
    resizeForUndo(m_history.sizeForUndo());
    // An undone marker gives its number back.
    if (const int marker = m_history.tagForUndo())
        m_markers->setNext(marker);
    m_canvas->updatePixels(m_history.undo(surface()));
    updateUndoItems();
}

void FormCap::m_wiederholen_Click() {
    finishDrawing();
    resizeForUndo(m_history.sizeForRedo());
    // Redoing a marker's step uses its number again, so the next marker gets the number after it.
    if (const int marker = m_history.tagForRedo())
        m_markers->setNext(marker + 1);
    m_canvas->updatePixels(m_history.redo(surface()));
    updateUndoItems();
}
