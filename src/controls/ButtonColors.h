#pragma once

#include <array>
#include <cstdint>

// Colour arithmetic of the push button, free of any toolkit. Colours are 0x00BBGGRR (red in
// the low byte); a value with the top bit set names a system colour by its index.
namespace chameleon {

using OleColor = std::uint32_t;

constexpr OleColor RGB(int r, int g, int b) {
    return OleColor(r) | OleColor(g) << 8 | OleColor(b) << 16;
}
constexpr int redOf(OleColor c) {
    return int(c & 0xFF);
}
constexpr int greenOf(OleColor c) {
    return int(c >> 8 & 0xFF);
}
constexpr int blueOf(OleColor c) {
    return int(c >> 16 & 0xFF);
}

// System colour indexes the button uses.
enum SystemColorIndex {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};
constexpr OleColor SystemColorFlag = 0x80000000u;
constexpr OleColor systemColor(int index) {
    return SystemColorFlag | OleColor(index);
}

// The platform's colours by system colour index.
struct SystemColors {
    std::array<OleColor, 32> byIndex{};
};

// A system colour becomes the platform's colour; an index beyond the table gives black.
OleColor TranslateColor(OleColor color, const SystemColors &system);

// Lightens (amount above 0) or darkens a colour channel by channel; with xp, blue moves in
// proportion to itself. A soft bevel halves the amount.
OleColor ShiftColor(OleColor color, int amount, bool xp, bool softBevel);

// Moves each channel towards white by a (0 to 255).
OleColor BlendToWhite(OleColor color, int a);

struct ColorSet {
    OleColor face = 0, faceOver = 0;
    OleColor light = 0, highlight = 0, shadow = 0, darkShadow = 0;
    OleColor text = 0, textOver = 0;
    OleColor mask = 0, xpFace = 0;
    OleColor accent1 = 0, accent2 = 0;
};

// What the colour set is made from: the button's own properties and its surroundings.
struct ColorSources {
    int scheme = 1;
    int look = 2;
    bool softBevel = false;
    OleColor backColor = 0, backOver = 0, foreColor = 0, foreOver = 0, maskColor = 0;
    OleColor parentBack = 0, parentText = 0; // scheme 4
};

ColorSet SetColors(const ColorSources &sources, const SystemColors &system);

} // namespace chameleon
