/*
 * Gives the button its starting properties and moves them between the control and a PropertyBag.
 * InitProperties sets the values for a newly placed button, ReadProperties restores saved ones,
 * and WriteProperties saves them, passing each key's default along with the value. Both setting
 * paths end with the same recomputation, because access keys, colours and caption layout all read
 * the fields that were just set. Colours travel through the bag as unsigned 64-bit integers.
 */
#include "chameleonButton.h"

#include <QFont>

using namespace chameleon;

namespace {

constexpr OleColor DefaultBackColor = systemColor(COLOR_BTNFACE);
constexpr OleColor DefaultForeColor = systemColor(COLOR_BTNTEXT);
constexpr OleColor DefaultMaskColor = 0xC0C0C0;

// The default is passed in the same unsigned-integer form that WriteProperties stores, and the
// result is narrowed back to OleColor.
OleColor colorIn(const PropertyBag &bag, const QString &key, OleColor defaultColor) {
    return OleColor(bag.ReadProperty(key, qulonglong(defaultColor)).toULongLong());
}

bool truthIn(const PropertyBag &bag, const QString &key, bool defaultTruth) {
    return bag.ReadProperty(key, defaultTruth).toBool();
}

int numberIn(const PropertyBag &bag, const QString &key, int defaultNumber) {
    return bag.ReadProperty(key, defaultNumber).toInt();
}

} // namespace

void chameleonButton::InitProperties(const QString &containerName) {
    m_caption = containerName;
    // These look and scheme numbers match the defaults that ReadProperties and WriteProperties use
    // for BTYPE and COLTYPE.
    m_buttonType = 2;
    m_colorScheme = 1;
    // The scheme's face and text colours, kept as system colours so that they follow the
    // desktop's palette.
    m_backColor = m_backOver = DefaultBackColor;
    m_foreColor = m_foreOver = DefaultForeColor;
    m_maskColor = DefaultMaskColor;
    // The order matters: the access key comes from the caption assigned above, SetColors reads the
    // scheme and colours, and CalcTextRects lays out the caption.
    SetAccessKeys();
    SetColors();
    CalcTextRects();
    redrawLast();
}

void chameleonButton::ReadProperties(const PropertyBag &bag) {
    m_buttonType = numberIn(bag, "BTYPE", 2);
    m_caption = bag.ReadProperty("TX", QString()).toString();
    // FONT has no default. The font is applied only when the stored value converts to a QFont;
    // otherwise the widget keeps the font it already has.
    const QVariant storedFont = bag.ReadProperty("FONT");
    if (storedFont.canConvert<QFont>())
        setFont(storedFont.value<QFont>());
    m_colorScheme = numberIn(bag, "COLTYPE", 1);
    m_showFocusRect = truthIn(bag, "FOCUSR", true);
    m_backColor = colorIn(bag, "BCOL", DefaultBackColor);
    // The hover colours fall back to the plain colours just read, so a bag that holds only BCOL
    // gives both states the same back colour. WriteProperties uses the same fallback as its
    // default.
    m_backOver = colorIn(bag, "BCOLO", m_backColor);
    m_foreColor = colorIn(bag, "FCOL", DefaultForeColor);
    m_foreOver = colorIn(bag, "FCOLO", m_foreColor);
    m_maskColor = colorIn(bag, "MCOL", DefaultMaskColor);
    m_mousePointer = short(numberIn(bag, "MPTR", 0));
    const QVariant icon = bag.ReadProperty("MICON");
    // A stored value that does not convert to a cursor leaves no icon, and applyMousePointer then
    // ignores pointer 99.
    m_mouseIcon = icon.canConvert<QCursor>() ? std::optional(icon.value<QCursor>()) : std::nullopt;
    // A missing picture yields a null QImage, which WriteProperties then leaves out of the bag.
    m_pictureNormal = bag.ReadProperty("PICN").value<QImage>();
    m_pictureOver = bag.ReadProperty("PICH").value<QImage>();
    m_useMaskColor = truthIn(bag, "UMCOL", true);
    m_softBevel = truthIn(bag, "SOFT", false);
    m_picturePosition = numberIn(bag, "PICPOS", 0);
    m_useGreyscale = truthIn(bag, "NGREY", false);
    m_specialEffect = numberIn(bag, "FX", 0);
    m_checkBoxBehaviour = truthIn(bag, "CHECK", false);
    m_value = truthIn(bag, "VALUE", false);
    setEnabled(truthIn(bag, "ENAB", true));
    m_handPointer = truthIn(bag, "HAND", false);
    // The hand pointer takes precedence. Only without it do the stored pointer number and icon
    // choose the cursor.
    if (m_handPointer)
        setHandPointer(true);
    else
        applyMousePointer();
    SetAccessKeys();
    SetColors();
    CalcTextRects();
    // Only a button that already has a height is laid out again here; resizeSteps first refreshes
    // Wi and He from the widget.
    if (He != 0)
        resizeSteps();
}

void chameleonButton::WriteProperties(PropertyBag &bag) const {
    // Wraps a colour in the unsigned-integer form that colorIn reads back.
    const auto color = [](OleColor c) { return QVariant(qulonglong(c)); };
    bag.WriteProperty("btype", m_buttonType, 2);
    bag.WriteProperty("tx", m_caption, QString());
    bag.WriteProperty("enab", Enabled(), true);
    bag.WriteProperty("font", font());
    bag.WriteProperty("coltype", m_colorScheme, 1);
    bag.WriteProperty("focusr", m_showFocusRect, true);
    bag.WriteProperty("bcol", color(m_backColor), color(DefaultBackColor));
    bag.WriteProperty("bcolo", color(m_backOver), color(m_backColor));
    bag.WriteProperty("fcol", color(m_foreColor), color(DefaultForeColor));
    bag.WriteProperty("fcolo", color(m_foreOver), color(m_foreColor));
    bag.WriteProperty("mcol", color(m_maskColor), color(DefaultMaskColor));
    bag.WriteProperty("mptr", m_mousePointer, 0);
    // The custom icon is saved only when the hand pointer is off, because the hand pointer
    // overrides it on reading.
    if (m_mouseIcon && !m_handPointer)
        bag.WriteProperty("micon", QVariant::fromValue(*m_mouseIcon));
    if (!m_pictureNormal.isNull())
        bag.WriteProperty("picn", m_pictureNormal);
    if (!m_pictureOver.isNull())
        bag.WriteProperty("pich", m_pictureOver);
    bag.WriteProperty("umcol", m_useMaskColor, true);
    bag.WriteProperty("soft", m_softBevel, false);
    bag.WriteProperty("picpos", m_picturePosition, 0);
    bag.WriteProperty("ngrey", m_useGreyscale, false);
    bag.WriteProperty("fx", m_specialEffect, 0);
    bag.WriteProperty("hand", m_handPointer, false);
    bag.WriteProperty("check", m_checkBoxBehaviour, false);
    bag.WriteProperty("value", m_value, false);
}
