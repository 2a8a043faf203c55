// The drawing tools' strip and menu, choosing a tool and showing which one is in use.
#include "Canvas.h"
#include "FormCap.h"
#include "snap.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Side of each strip button in pixels. The strip's width, the icons (6 smaller) and the
// active-tool picture (8 smaller) all come from it.
constexpr int StripButton = 26;

// Makes a square, flat strip button and appends it to the strip's layout, so buttons stack top to
// bottom in the order they are made. NoFocus keeps a click from taking keyboard focus.
QToolButton *stripButton(QWidget *strip, const QString &icon, const QString &tip) {
    auto *button = new QToolButton(strip);
    button->setFixedSize(StripButton, StripButton);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(StripButton - 6, StripButton - 6));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    strip->layout()->addWidget(button);
    return button;
}

// Tooltip text with the shortcut in the platform's own notation, e.g. name "Zoom" and Ctrl+Z give
// "Zoom (Ctrl+Z)".
QString withKey(const QString &name, const QKeySequence &key) {
    return QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText));
}

// A crosshair with the tool's icon beside it, the hot spot in the cross's middle.
QCursor toolCursor(const QString &icon) {
    // The cross is drawn twice: 3 pixels wide in white, then 1 pixel wide in black on top, so it
    // shows on both dark and light pictures. Its lines meet at (8,8), the hot spot. The icon fills
    // the 18×18 square from (14,14) to the pixmap's 32-pixel edge.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 3}, {QColor(Qt::black), 1}}) {
        p.setPen(QPen(colour, width));
        p.drawLine(8, 0, 8, 16);
        p.drawLine(0, 8, 16, 8);
    }
    QIcon(icon).paint(&p, QRect(14, 14, 18, 18));
    p.end();
    return QCursor(pixmap, 8, 8);
}

} // namespace

// Button size plus the layout's 2-pixel margin on each side: 26 + 4 = 30.
int FormCap::stripWidth() const {
    return StripButton + 4;
}

// Must run before buildDrawingMenu, which adds more buttons to m_strip's layout and calls
// showActiveTool, which needs activeTool and cmdDraw.
void FormCap::buildDrawingTools(QWidget *client) {
    m_strip = new QWidget(client);
    auto *layout = new QVBoxLayout(m_strip);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // Each described kind gets one checkable button and one tool object, in the order
    // descriptions() gives them. Clicks go through chooseDrawingTool, which also sets the buttons'
    // checked states.
    for (const tools::Description &tool : tools::descriptions()) {
        cmdDraw[tool.kind] = stripButton(m_strip, tool.icon, withKey(tool.name, tool.key));
        cmdDraw[tool.kind]->setCheckable(true);
        connect(cmdDraw[tool.kind], &QToolButton::clicked, this,
                [this, kind = tool.kind] { chooseDrawingTool(kind); });
        m_tools[tool.kind] = tools::makeTool(tool.kind);
    }
    // The Marker kind's tool object is kept as a MarkerTool for nextMarker and for the renumbering
    // done by undo and redo.
    m_markers = static_cast<tools::MarkerTool *>(m_tools[tools::Kind::Marker].get());
    // The tool box's four buttons stay plain push buttons; the strip's top shows whichever
    // tool is in use, theirs included.
    activeTool = new QLabel(m_strip);
    activeTool->setFixedSize(StripButton, StripButton);
    activeTool->setAlignment(Qt::AlignCenter);
    activeTool->setFrameShape(QFrame::StyledPanel);
    // Inserted at index 0 after the tool buttons, so it sits above them, with a 6-pixel gap at
    // index 1.
    static_cast<QVBoxLayout *>(layout)->insertWidget(0, activeTool);
    static_cast<QVBoxLayout *>(layout)->insertSpacing(1, 6);
    layout->addSpacing(8); // the toggles and the zoom below, apart from the tools
    // The text font starts at 16 pixels; chooseFont also keeps sizes in pixels.
    m_font.setPixelSize(16);
}

void FormCap::buildDrawingMenu() {
    mh_werkzeuge = menuBar()->addMenu(QStringLiteral("&Werkzeuge"));
    // Each tool also gets a menu action with the same key, and it reaches chooseDrawingTool just
    // as the strip button does.
    for (const tools::Description &tool : tools::descriptions()) {
        QAction *action =
            mh_werkzeuge->addAction(tool.name, QKeySequence(tool.key), this,
                                    [this, kind = tool.kind] { chooseDrawingTool(kind); });
        m_draw[tool.kind] = action;
    }
    mh_werkzeuge->addSeparator();
    // Pairs a checkable action with a checkable strip button, connected both ways. setChecked
    // emits toggled only when the state changes, so the two connections do not loop.
    auto toggle = [this](const QString &name, const QKeySequence &key, const QString &icon) {
        QAction *action = mh_werkzeuge->addAction(name);
        action->setShortcut(key);
        action->setCheckable(true);
        QToolButton *button = stripButton(m_strip, icon, withKey(name, key));
        button->setCheckable(true);
        connect(button, &QToolButton::toggled, action, &QAction::setChecked);
        connect(action, &QAction::toggled, button, &QToolButton::setChecked);
        return action;
    };
    // Both toggles are read by drawingStyle when a shape is drawn, not stored elsewhere.
    m_gefuellt = toggle(QStringLiteral("Gefüllt"), QKeySequence(Qt::Key_F),
                        QStringLiteral(":/tools/filled.svg"));
    m_kantenglaettung = toggle(QStringLiteral("Kantenglättung"), QKeySequence(Qt::Key_G),
                               QStringLiteral(":/tools/smooth.svg"));
    m_schrift = mh_werkzeuge->addAction(QStringLiteral("Schrift…"), QKeySequence(Qt::Key_S), this,
                                        &FormCap::chooseFont);
    mh_werkzeuge->addSeparator();
    // Each step changes the zoom by one through setZoom.
    m_groesser = mh_werkzeuge->addAction(QStringLiteral("Vergrößern"), QKeySequence(Qt::Key_Plus),
                                         this, [this] { setZoom(zoom() + 1); });
    m_kleiner = mh_werkzeuge->addAction(QStringLiteral("Verkleinern"), QKeySequence(Qt::Key_Minus),
                                        this, [this] { setZoom(zoom() - 1); });
    // "+" is shifted on many keyboards; "=" below it does the same.
    m_groesser->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    // The zoom buttons trigger the actions, so a click and a key press run the same code. They sit
    // 8 pixels below the toggles.
    auto *strip = static_cast<QVBoxLayout *>(m_strip->layout());
    strip->addSpacing(8);
    connect(stripButton(m_strip, QStringLiteral(":/tools/zoomin.svg"),
                        withKey(QStringLiteral("Vergrößern"), m_groesser->shortcut())),
            &QToolButton::clicked, m_groesser, &QAction::trigger);
    connect(stripButton(m_strip, QStringLiteral(":/tools/zoomout.svg"),
                        withKey(QStringLiteral("Verkleinern"), m_kleiner->shortcut())),
            &QToolButton::clicked, m_kleiner, &QAction::trigger);
    // The stretch takes the leftover height, so the buttons stay packed at the top.
    strip->addStretch();
    showActiveTool();
}

// Finishes any drawing in progress, then clears the tool box's four tools so only one tool is in
// use. After that it records the kind, which showActiveTool marks as the only checked button.
void FormCap::chooseDrawingTool(tools::Kind kind) {
    finishDrawing();
    modDraw::ClearTools(tools);
    setPenWidthOnSurface();
    m_drawing = kind;
    showActiveTool();
}

// A chosen drawing tool comes first. Otherwise the loop takes the last box tool that is on. With
// none, the label's picture is cleared and the tooltip ends after its prefix.
void FormCap::showActiveTool() {
    struct BoxTool {
        bool on;
        const char *name, *icon;
    };
    const BoxTool box[] = {{tools.ToolPen, "Stift", ":/tools/pen.svg"},
                           {tools.ToolPipette, "Pipette", ":/tools/pipette.svg"},
                           {tools.ToolFill, "Füllen", ":/tools/fill.svg"},
                           {tools.ToolEraser, "Radierer", ":/tools/eraser.svg"}};
    QString name, icon;
    if (m_drawing) {
        name = tools::describe(*m_drawing).name;
        icon = tools::describe(*m_drawing).icon;
    } else
        for (const BoxTool &tool : box)
            if (tool.on) {
                name = QString::fromUtf8(tool.name);
                icon = QString::fromLatin1(tool.icon);
            }
    activeTool->setPixmap(
        icon.isEmpty()
            ? QPixmap()
            : QIcon(icon).pixmap(QSize(StripButton - 8, StripButton - 8), devicePixelRatio()));
    activeTool->setToolTip(QStringLiteral("Werkzeug in Gebrauch: ") + name);
    // A button is checked only for the chosen kind, so choosing a box tool (m_drawing empty)
    // unchecks all of them.
    for (const auto &[kind, button] : cmdDraw)
        button->setChecked(m_drawing == kind);
    if (m_drawing)
        picS->setCursor(toolCursor(tools::describe(*m_drawing).icon));
    else
        picS->setCursor(Qt::CrossCursor);
}

// The number the marker tool will give its next marker.
int FormCap::nextMarker() const {
    return m_markers->next();
}

// Built anew on each call from the current colour, pen width, both toggles and the font, so a
// change applies from the next shape on.
tools::Style FormCap::drawingStyle() const {
    tools::Style style;
    style.colour = QColor::fromRgb(modDraw::toSurfaceColour(snap::DrawColor));
    style.width = picS->drawWidth;
    style.filled = m_gefuellt->isChecked();
    style.antialiased = m_kantenglaettung->isChecked();
    style.font = m_font;
    return style;
}

// When m_chooseFont is set, it replaces the dialog. An empty result from either one means
// cancelled, and the font stays as it was.
void FormCap::chooseFont() {
    std::optional<QFont> chosen;
    if (m_chooseFont) {
        chosen = m_chooseFont(m_font);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_font, this, QStringLiteral("Schrift"));
        if (ok)
            chosen = font;
    }
    if (!chosen)
        return;
    // A font sized in points has no pixel size (pixelSize() gives -1), so it is converted at 4/3
    // pixels per point: 12 pt gives 16 px, and a very small size still gives at least 1.
    m_font = *chosen;
    // Sizes in pixels: the picture has no points.
    if (m_font.pixelSize() <= 0)
        m_font.setPixelSize(qMax(1, qRound(m_font.pointSizeF() * 4 / 3)));
    // Text being written is redrawn in the new font at once.
    if (m_writing)
        redrawText();
}
