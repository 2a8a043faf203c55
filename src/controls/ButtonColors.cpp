/*
 * Turns the button's colour properties into a full ColorSet. TranslateColor resolves system
 * colours through a table, and ShiftColor and BlendToWhite derive lighter and darker shades.
 * SetColors picks by scheme where face, text and bevel colours come from, then derives the mask
 * and xpFace the same way for every scheme.
 */
#include "ButtonColors.h"

#include <algorithm>

namespace chameleon {

OleColor TranslateColor(OleColor color, const SystemColors &system) {
    if (!(color & SystemColorFlag))
        return color & 0xFFFFFF;
    const OleColor index = color & ~SystemColorFlag;
    return index < system.byIndex.size() ? system.byIndex[index] : 0;
}

OleColor ShiftColor(OleColor color, int amount, bool xp, bool softBevel) {
    // Halving truncates towards zero: -64 becomes -32 and 31 becomes 15.
    if (softBevel)
        amount /= 2;
    // Only the direction of movement is clamped: a channel of 0 to 255 moved up cannot fall below
    // 0, nor exceed 255 moved down.
    const auto clamp = [amount](int v) {
        if (amount > 0)
            return std::min(v, 255);
        if (amount < 0)
            return std::max(v, 0);
        return v;
    };
    const int blue = blueOf(color);
    const int r = clamp(redOf(color) + amount);
    const int g = clamp(greenOf(color) + amount);
    // With xp, blue moves by blue * amount / 192: blue 200 with amount 48 becomes 250, while blue
    // 0 stays 0.
    const int b = clamp(xp ? blue + blue * amount / 192 : blue + amount);
    return RGB(r, g, b);
}

OleColor BlendToWhite(OleColor color, int a) {
    // a is both weight and floor: with a = 176, black becomes 176 and white stays 255.
    const auto blend = [a](int v) { return std::min(v * (255 - a) / 255 + a, 255); };
    return RGB(blend(redOf(color)), blend(greenOf(color)), blend(blueOf(color)));
}

ColorSet SetColors(const ColorSources &in, const SystemColors &system) {
    const auto sys = [&system](int index) { return TranslateColor(systemColor(index), system); };
    const auto shift = [&in](OleColor c, int amount) {
        return ShiftColor(c, amount, false, in.softBevel);
    };
    // A face of grey 200 gives shadow 136, light 231, highlight 247 and dark shadow 8; a soft
    // bevel halves each shift.
    const auto shadesOfFace = [&](ColorSet &set) {
        set.shadow = shift(set.face, -64);
        set.light = shift(set.face, 31);
        set.highlight = shift(set.face, 47);
        set.darkShadow = shift(set.face, -192);
    };
    const auto highlightAccents = [&](ColorSet &set) {
        set.accent1 = sys(COLOR_HIGHLIGHT);
        set.accent2 = BlendToWhite(set.accent1, 176);
    };

    ColorSet set;
    switch (in.scheme) {
    case 2:
        set.face = TranslateColor(in.backColor, system);
        set.faceOver = TranslateColor(in.backOver, system);
        set.text = TranslateColor(in.foreColor, system);
        set.textOver = TranslateColor(in.foreOver, system);
        shadesOfFace(set);
        set.accent1 = shift(set.face, -128);
        set.accent2 = set.face;
        break;
    case 3:
        // Fixed colours, independent of the system table and of the button's properties.
        set.face = set.faceOver = 0xC0C0C0;
        set.text = set.textOver = 0;
        set.shadow = 0x808080;
        set.light = 0xDFDFDF;
        set.highlight = 0xFFFFFF;
        set.darkShadow = 0;
        set.accent1 = 0x800000;
        set.accent2 = 0xD1ADAD;
        break;
    case 4:
        // Face and text follow the parent's colours, and the bevel shades are derived from that
        // face.
        set.face = set.faceOver = TranslateColor(in.parentBack, system);
        set.text = set.textOver = TranslateColor(in.parentText, system);
        shadesOfFace(set);
        highlightAccents(set);
        break;
    // Scheme 1 and any unknown scheme take every colour from the system table.
    default:
        set.face = set.faceOver = sys(COLOR_BTNFACE);
        set.text = set.textOver = sys(COLOR_BTNTEXT);
        set.shadow = sys(COLOR_BTNSHADOW);
        set.light = sys(COLOR_3DLIGHT);
        set.highlight = sys(COLOR_BTNHIGHLIGHT);
        set.darkShadow = sys(COLOR_3DDKSHADOW);
        highlightAccents(set);
        break;
    }
    set.mask = TranslateColor(in.maskColor, system);
    // Computed for every scheme; blue follows the proportional rule only for look 3.
    set.xpFace = ShiftColor(set.face, 48, in.look == 3, in.softBevel);
    return set;
}

} // namespace chameleon
