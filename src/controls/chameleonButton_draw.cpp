/*
 * Turns the button's state into pixels. SetColors gathers the scheme, the chosen colours, the
 * parent's colours and the palette's system colours into m_colors. CalcTextRects and MakeRegion
 * derive the caption layout and the shaped mask from the size cached in Wi and He. Redraw packs
 * all of this into a ButtonFace, has ButtonPainter draw it into the off-screen m_surface and asks
 * for an update; paintEvent only copies that surface onto the widget. copyParentBackground keeps a
 * picture of what lies behind the button, which face hands to the painter.
 */
#include "ButtonPainter.h"
#include "chameleonButton.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

using namespace chameleon;

namespace {

// Only red, green and blue are kept; alpha is dropped.
OleColor oleColorOf(const QColor &color) {
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace

SystemColors chameleonButton::systemColors() const {
    const QPalette &p = palette();
    SystemColors system;
    // Maps each system-colour index the painter uses to the Qt palette role that plays the same
    // part. Indexes that are not listed are not written here.
    const std::pair<int, QPalette::ColorRole> roles[] = {
        {COLOR_WINDOW, QPalette::Base},         {COLOR_WINDOWTEXT, QPalette::Text},
        {COLOR_HIGHLIGHT, QPalette::Highlight}, {COLOR_BTNFACE, QPalette::Button},
        {COLOR_BTNSHADOW, QPalette::Dark},      {COLOR_BTNTEXT, QPalette::ButtonText},
        {COLOR_BTNHIGHLIGHT, QPalette::Light},  {COLOR_3DDKSHADOW, QPalette::Shadow},
        {COLOR_3DLIGHT, QPalette::Midlight},
    };
    for (auto [index, role] : roles)
        system.byIndex[size_t(index)] = oleColorOf(p.color(QPalette::Active, role));
    return system;
}

void chameleonButton::SetColors() {
    ColorSources sources;
    sources.scheme = m_colorScheme;
    sources.look = m_buttonType;
    sources.softBevel = m_softBevel;
    // During a hover redraw under scheme 2, Redraw sets m_useBackOver so that the hover back
    // colour replaces the normal one.
    sources.backColor = m_useBackOver ? m_backOver : m_backColor;
    sources.backOver = m_backOver;
    sources.foreColor = m_foreColor;
    sources.foreOver = m_foreOver;
    sources.maskColor = m_maskColor;
    // A button without a parent falls back to the system button face and text colours.
    if (const QWidget *parent = parentWidget()) {
        sources.parentBack = oleColorOf(parent->palette().color(parent->backgroundRole()));
        sources.parentText = oleColorOf(parent->palette().color(parent->foregroundRole()));
    } else {
        sources.parentBack = systemColor(COLOR_BTNFACE);
        sources.parentText = systemColor(COLOR_BTNTEXT);
    }
    m_colors = chameleon::SetColors(sources, systemColors());
}

void chameleonButton::CalcTextRects() {
    m_captionArea = captionArea(m_buttonType, Wi, He);
    const QSize picture = m_pictureNormal.isNull() ? QSize() : m_pictureNormal.size();
    // Positions 0 and 1 put the picture beside the caption, so the caption gets less room. For
    // example, a 100-pixel caption area with a 32-pixel picture leaves 100 - 32 - PictureGap;
    // other positions leave the full width.
    const bool besidePicture =
        !picture.isEmpty() && (m_picturePosition == 0 || m_picturePosition == 1);
    const int room = m_captionArea.width() - (besidePicture ? picture.width() + PictureGap : 0);
    const QSize text = measureCaption(font(), m_caption, room);
    m_placement = placeCaption(m_captionArea, text.width(), text.height(), picture.width(),
                               picture.height(), m_picturePosition);
}

QSize chameleonButton::sizeHint() const {
    // The width is the caption's measured width plus the look's left inset and 8 pixels of padding
    // on each side, but never under 81. For example, a 50-pixel caption with a 3-pixel inset gives
    // max(81, 50 + 22) = 81.
    constexpr int minWidth = 81, minHeight = 25, padX = 8, padY = 2;
    const PixelRect inset = captionArea(m_buttonType, 0, 0);
    const QSize text = measureCaption(font(), m_caption, 0x7FFF);
    return QSize(std::max(minWidth, text.width() + 2 * (inset.left + padX)),
                 std::max(minHeight, text.height() + 2 * (inset.top + padY)));
}

void chameleonButton::MakeRegion() {
    const std::vector<RowSpan> rows = chameleon::MakeRegion(m_buttonType, Wi, He);
    // When the rows cover every pixel, the mask is cleared instead of set. A plain rectangular
    // button therefore has no mask, and IsMouseOver accepts its whole rectangle.
    if (pixelCount(rows) == Wi * He) {
        clearMask();
        return;
    }
    QRegion region;
    // Each row becomes a one-pixel-high rectangle running from left up to, but not including,
    // right; empty rows add nothing.
    for (int y = 0; y < int(rows.size()); ++y)
        if (rows[size_t(y)].right > rows[size_t(y)].left)
            region +=
                QRect(rows[size_t(y)].left, y, rows[size_t(y)].right - rows[size_t(y)].left, 1);
    setMask(region);
}

void chameleonButton::resizeSteps() {
    // Layout and drawing use the cached Wi and He, not width() and height(). They are refreshed
    // first, then the caption and mask are recomputed before the forced redraw.
    Wi = width();
    He = height();
    CalcTextRects();
    MakeRegion();
    if (He != 0)
        Redraw(0, true);
}

void chameleonButton::copyParentBackground() {
    QWidget *parent = parentWidget();
    // Without a parent or with an empty size there is nothing to copy, so a null image is kept.
    if (!parent || width() <= 0 || height() <= 0) {
        m_background = QImage();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    m_background = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    // The image is filled with the parent's background colour first, so any pixel the render
    // leaves untouched still shows that colour.
    m_background.fill(parent->palette().color(parent->backgroundRole()));
    // The parent alone, without this button or its siblings on top.
    parent->render(&m_background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
}

// Snapshots every input the painter needs, so ButtonPainter reads nothing from the widget itself.
ButtonFace chameleonButton::face(int state) const {
    ButtonFace f;
    f.look = m_buttonType;
    f.w = Wi;
    f.h = He;
    f.state = state;
    f.enabled = Enabled();
    f.hovering = m_hovering;
    f.focused = m_hasFocus;
    f.shownAsDefault = m_shownAsDefault;
    f.showFocusRect = m_showFocusRect;
    f.softBevel = m_softBevel;
    f.specialEffect = m_specialEffect;
    f.colors = m_colors;
    f.caption = m_caption;
    f.font = font();
    f.captionArea = m_captionArea;
    f.placement = m_placement;
    f.pictureNormal = m_pictureNormal;
    f.pictureOver = m_pictureOver;
    f.useMaskColor = m_useMaskColor;
    f.useGreyscale = m_useGreyscale;
    f.background = m_background;
    return f;
}

void chameleonButton::Redraw(int state, bool force) {
    // A checked toggle button is always drawn pressed (state 2), whatever state was asked for.
    if (m_checkBoxBehaviour && m_value)
        state = 2;
    // An unforced redraw is skipped when neither the caption nor the state has changed since the
    // last drawn frame.
    if (!force && m_lastCaption == m_caption && state == m_lastState)
        return;
    // The last state and caption are recorded only after these checks, so a frame that was not
    // drawn is never taken as drawn.
    if (He == 0 || !m_drawingEnabled)
        return;
    m_lastState = state;
    m_lastCaption = m_caption;
    // At the screen's resolution, so that a scaled screen shows the caption sharp.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(Wi, He) * ratio).toSize();
    // The surface is reallocated only when its size or ratio changes. For example, an 80x24 button
    // at ratio 1.5 needs a 120x36 image.
    if (m_surface.size() != pixels || m_surface.devicePixelRatio() != ratio) {
        m_surface = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
    }
    m_surface.fill(Qt::transparent);

    // Only scheme 2 has hover colours. m_colors is recomputed with them for this one paint, then
    // recomputed again so that later reads see the normal colours.
    const bool overColours = m_hovering && m_colorScheme == 2;
    if (overColours) {
        m_useBackOver = true;
        SetColors();
    }
    ButtonPainter(m_surface, face(state)).paint();
    if (overColours) {
        m_useBackOver = false;
        SetColors();
    }
    update();
}

void chameleonButton::paintEvent(QPaintEvent *) {
    if (m_surface.isNull())
        return;
    // The surface has the screen's resolution: one device pixel per device pixel.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target is the logical rectangle; the surface's device pixel ratio makes each image pixel
    // land on one device pixel.
    painter.drawImage(QRect(0, 0, Wi, He), m_surface);
}
