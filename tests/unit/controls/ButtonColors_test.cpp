/*
 * Checks the colour arithmetic of the button controls. ShiftColor moves each channel by an amount
 * and clamps it, and BlendToWhite pulls each channel towards white. TranslateColor resolves system
 * colour references through a SystemColors table, and SetColors builds a whole ColorSet from a
 * look and a scheme. Every expected value can be worked out by hand from the case comments.
 */
#include "ButtonColors.h"

#include <gtest/gtest.h>

using namespace chameleon;

TEST(ButtonColors, ShiftColorMovesChannelsWithTheXpRuleForBlueAndClamps) {
    struct Case {
        OleColor color;
        int amount;
        bool xp, soft;
        OleColor expected;
    };
    // Colours are written 0xBBGGRR, so the highest byte is blue. Under the xp rule, blue moves by
    // amount * blue / 192 and green and red by the full amount: 0x800000 by 48 gives blue 128 + 32
    // = 0xA0 and 0x30 for the others. A soft bevel halves the amount with truncation towards zero
    // before the shift.
    const Case cases[] = {
        {0xC0C0C0, 48, true, false, 0xF0F0F0},   // blue 192 gets 192 * 48 / 192
        {0x800000, 48, true, false, 0xA03030},   // blue 128 gets only 32
        {0x800000, 48, false, false, 0xB03030},  // without xp all channels alike
        {0xF0F0F0, -25, true, false, 0xD1D7D7},  // 240 * -25 / 192 truncates to -31
        {0xF0F0F0, 47, false, false, 0xFFFFFF},  // clamped at 255
        {0xFA0000, 48, true, false, 0xFF3030},   // xp blue 250 + 62 clamped too
        {0x102030, -64, false, false, 0x000000}, // clamped at 0
        {0x808080, 48, false, true, 0x989898},   // soft bevel: half the amount
        {0x808080, -5, false, true, 0x7E7E7E},   // -5 halves to -2
        {0x123456, 0, true, false, 0x123456},    // no shift, no change
        {0x0000FF, -1, false, false, 0x0000FE},  // only red had room
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShiftColor(c.color, c.amount, c.xp, c.soft), c.expected)
            << std::hex << c.color << " by " << std::dec << c.amount << " xp " << c.xp << " soft "
            << c.soft;
}

TEST(ButtonColors, BlendToWhiteMovesEachChannelTowardsWhite) {
    // Each channel c becomes c * (255 - a) / 255 + a, so a = 0 keeps the colour and a = 255 always
    // gives white.
    const std::tuple<OleColor, int, OleColor> cases[] = {
        {0x000000, 176, 0xB0B0B0},
        {0x800000, 176, 0xD7B0B0}, // blue 128 * 79 / 255 + 176 = 215
        {0xFFFFFF, 100, 0xFFFFFF},
        {RGB(10, 20, 30), 0, RGB(10, 20, 30)},
        {RGB(10, 20, 30), 255, 0xFFFFFF},
    };
    for (auto [color, a, expected] : cases)
        EXPECT_EQ(BlendToWhite(color, a), expected) << std::hex << color << " by " << a;
}

TEST(ButtonColors, SystemColoursAreTranslatedAndPlainOnesKept) {
    SystemColors system;
    system.byIndex[COLOR_BTNFACE] = 0x112233;
    // A reference made by systemColor is replaced by the table entry for its index, and a plain
    // colour passes through unchanged.
    EXPECT_EQ(TranslateColor(systemColor(COLOR_BTNFACE), system), 0x112233u);
    EXPECT_EQ(TranslateColor(0x445566, system), 0x445566u);
    // An index the table gives nothing for, such as 200, translates to 0 here.
    EXPECT_EQ(TranslateColor(systemColor(200), system), 0u);
}

TEST(ButtonColors, SchemesTakeTheirColoursFromTheirSource) {
    SystemColors system;
    system.byIndex[COLOR_BTNFACE] = 0xD8E9EC;
    system.byIndex[COLOR_BTNTEXT] = 0x000001;
    system.byIndex[COLOR_HIGHLIGHT] = 0x6A240A;
    system.byIndex[COLOR_3DDKSHADOW] = 0x404040;

    ColorSources sources;
    // Look 3 with scheme 3 ignores the system table and uses fixed colours; xpFace is 0xC0C0C0
    // shifted by 48 under the xp rule.
    sources.look = 3;
    sources.scheme = 3;
    ColorSet set = SetColors(sources, system);
    EXPECT_EQ(set.face, 0xC0C0C0u);
    EXPECT_EQ(set.xpFace, 0xF0F0F0u);
    EXPECT_EQ(set.accent2, 0xD1ADADu);

    // Scheme 1 copies face, text and dark shadow from the system colours and derives accent2 and
    // xpFace from them.
    sources.scheme = 1;
    set = SetColors(sources, system);
    EXPECT_EQ(set.face, 0xD8E9ECu);
    EXPECT_EQ(set.text, 0x000001u);
    EXPECT_EQ(set.darkShadow, 0x404040u);
    EXPECT_EQ(set.accent2, BlendToWhite(0x6A240A, 176));
    EXPECT_EQ(set.xpFace, ShiftColor(0xD8E9EC, 48, true, false));

    // A custom face gives its own shades; the xp rule belongs to look 3 alone.
    sources.scheme = 2;
    sources.look = 2;
    sources.backColor = 0x806040;
    sources.backOver = 0x102030;
    set = SetColors(sources, system);
    EXPECT_EQ(set.face, 0x806040u);
    EXPECT_EQ(set.faceOver, 0x102030u);
    // The shades come from the custom face 0x806040: shadow is every channel minus 64 (0x80 to
    // 0x40, 0x40 clamped to 0x00), and highlight is plus 47. xpFace is plus 48 on all three
    // channels, blue included, because look 2 does not use the xp rule.
    EXPECT_EQ(set.shadow, 0x402000u);
    EXPECT_EQ(set.highlight, 0xAF8F6Fu);
    EXPECT_EQ(set.darkShadow, 0u);
    EXPECT_EQ(set.xpFace, 0xB09070u);
}
