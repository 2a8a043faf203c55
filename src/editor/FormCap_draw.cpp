// The drawing tools on the surface: drags with a preview, crop, text and the zoom; each
// finished drag is one undo step.
#include "Canvas.h"
#include "FormCap.h"

#include "snap.h"

#include <QAction>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

QImage &surfaceImage(PictureBox *box) {
    // The surface's pixels are written in place, as the paint tools do through its hdc.
    return const_cast<QImage &>(box->image());
}

} // namespace

void FormCap::drawPress(int button, int x, int y) {
    if (button != 1)
        return;
    const QPoint at(x, y);
    if (m_drawing == tools::Kind::Text) {
        const bool inside = m_writing && m_textBox.adjusted(-2, -2, 2, 2).contains(at);
        if (!inside) {
            finishText(true);
            startText(at);
        }
        return;
    }
    endStep();
    m_dragging = true;
    m_dragFrom = at;
    if (m_drawing == tools::Kind::Crop)
        return m_canvas->setMarquee(QRect(at, at));
    m_history.begin(surface());
    tools::Tool *tool = m_tools.at(*m_drawing).get();
    tool->start();
    // A marker is placed by the press itself, a stroke begins with a dot.
    if (m_drawing == tools::Kind::Marker || tool->freehand())
        drawTo(at);
}

void FormCap::drawMove(int button, int x, int y) {
    if (!m_dragging || button != 1)
        return;
    if (m_drawing == tools::Kind::Crop)
        m_canvas->setMarquee(tools::spanned(m_dragFrom, {x, y}));
    else
        drawTo({x, y});
}

void FormCap::drawRelease(int button, int x, int y) {
    if (!m_dragging || button != 1)
        return;
    m_dragging = false;
    if (m_drawing == tools::Kind::Crop) {
        m_canvas->setMarquee({});
        if (QPoint(x, y) != m_dragFrom)
            crop(tools::spanned(m_dragFrom, {x, y}));
        return;
    }
    drawTo({x, y});
    const bool drawn = !m_stepChanged.isEmpty();
    endStep(m_drawing == tools::Kind::Marker ? m_markers->next() : 0);
    if (drawn)
        m_tools.at(*m_drawing)->committed();
}

void FormCap::finishDrawing() {
    finishText(true);
    endStep();
    // The rest of a drag draws nothing: what it drew so far is a step of its own now.
    if (m_dragging && m_drawing == tools::Kind::Crop)
        m_canvas->setMarquee({});
    m_dragging = false;
}

void FormCap::drawTo(QPoint to) {
    tools::Tool *tool = m_tools.at(*m_drawing).get();
    if (tool->freehand()) {
        // The stroke goes on from where it reached; only what it adds is repainted.
        surfaceChanged(tool->draw(surfaceImage(picS), m_dragFrom, to, drawingStyle()));
        m_dragFrom = to;
        return;
    }
    // What the last preview drew goes; the picture as at the press gets the new one.
    m_history.restore(surface(), m_stepChanged);
    m_canvas->updatePixels(m_stepChanged);
    surfaceChanged(tool->draw(surfaceImage(picS), m_dragFrom, to, drawingStyle()));
}

void FormCap::crop(const QRect &area) {
    const QRect kept = area.intersected(picS->image().rect());
    if (kept.isEmpty() || kept == picS->image().rect())
        return;
    m_history.begin(surface());
    replacePicture(picS->image().copy(kept));
    m_history.commitWhole(surface());
    updateUndoItems();
}

void FormCap::replacePicture(const QImage &picture) {
    m_keepHistory = true;
    picS->setPicture(picture);
    m_keepHistory = false;
    setZoom(zoom());
    if (windowTitle().startsWith(QStringLiteral("Capturebild ")))
        setWindowTitle(
            QStringLiteral("Capturebild %1 * %2 px").arg(picture.width()).arg(picture.height()));
}

// A capture shows one to one on whichever monitor the editor stands: docked or moved onto a
// monitor of another scale, the picture takes that scale, its pixels and history unchanged.
void FormCap::followScreenScale() {
    const qreal ratio = devicePixelRatioF();
    if (picS->image().isNull() || picS->image().devicePixelRatio() == ratio)
        return;
    finishText(true);
    endStep();
    QImage picture = picS->image();
    picture.setDevicePixelRatio(ratio);
    replacePicture(picture);
}

void FormCap::resizeForUndo(const std::optional<UndoHistory::PictureSize> &size) {
    if (!size)
        return;
    QImage picture(size->width, size->height, QImage::Format_RGB32);
    picture.setDevicePixelRatio(picS->image().devicePixelRatio());
    replacePicture(picture); // the step writes it all
}

void FormCap::setZoom(int zoom) {
    m_canvas->setZoom(zoom);
    const QSize size = m_canvas->zoomedSize();
    kadO->resize(size);
    kadI->resize(size);
    fitToPicture();
    m_groesser->setEnabled(m_canvas->zoom() < Canvas::MaxZoom);
    m_kleiner->setEnabled(m_canvas->zoom() > Canvas::MinZoom);
}

int FormCap::zoom() const {
    return m_canvas->zoom();
}

void FormCap::startText(QPoint at) {
    endStep();
    m_history.begin(surface());
    m_writing = true;
    m_textAt = at;
    m_text.clear();
    m_caret = 0;
    picS->setFocus(Qt::OtherFocusReason);
    redrawText();
}

void FormCap::redrawText() {
    m_history.restore(surface(), m_stepChanged);
    m_canvas->updatePixels(m_stepChanged);
    surfaceChanged(
        tools::drawText(surfaceImage(picS), m_textAt, m_text, drawingStyle(), &m_textBox));
    m_canvas->setMarquee(m_textBox.adjusted(-1, -1, 1, 1));
    m_canvas->setCaret(tools::textCaret(picS->image(), m_textAt, m_text, m_caret, drawingStyle()));
}

void FormCap::finishText(bool keep) {
    if (!m_writing)
        return;
    m_writing = false;
    m_canvas->setMarquee({});
    m_canvas->setCaret({});
    if (!keep) {
        m_history.restore(surface(), m_stepChanged);
        m_canvas->updatePixels(m_stepChanged);
        m_stepChanged = {};
    }
    endStep();
}

// Keys while text is written go to the text, before any shortcut sees them.
bool FormCap::textKey(QKeyEvent *key) {
    if (!m_writing || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    static const int keys[] = {Qt::Key_Escape,    Qt::Key_Return, Qt::Key_Enter,
                               Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                               Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End};
    const bool editing =
        std::find(std::begin(keys), std::end(keys), key->key()) != std::end(keys) ||
        (!key->text().isEmpty() && key->text().at(0).isPrint());
    if (!editing)
        return false;
    key->accept();
    if (key->type() == QEvent::ShortcutOverride)
        return true;
    switch (key->key()) {
    case Qt::Key_Escape:
        finishText(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishText(true);
        break;
    case Qt::Key_Backspace:
        if (m_caret > 0)
            m_text.remove(--m_caret, 1);
        break;
    case Qt::Key_Delete:
        m_text.remove(m_caret, 1);
        break;
    case Qt::Key_Left:
        m_caret = std::max(m_caret - 1, 0);
        break;
    case Qt::Key_Right:
        m_caret = std::min(m_caret + 1, int(m_text.size()));
        break;
    case Qt::Key_Home:
        m_caret = 0;
        break;
    case Qt::Key_End:
        m_caret = int(m_text.size());
        break;
    default:
        m_text.insert(m_caret, key->text());
        m_caret += int(key->text().size());
        break;
    }
    if (m_writing)
        redrawText();
    return true;
}

// Ctrl with the wheel zooms, as in most picture programs; the wheel alone scrolls.
bool FormCap::wheelZoom(QWheelEvent *wheel) {
    if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
        return false;
    setZoom(zoom() + (wheel->angleDelta().y() > 0 ? 1 : -1));
    wheel->accept();
    return true;
}
