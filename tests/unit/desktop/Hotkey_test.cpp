/*
 * Checks parseHotkey, hotkeyName and hotkeyTrigger. Settings text with German or English modifier
 * names is read into modifier bits and a key code, and the key is named back in its German
 * spelling. It is also turned into the trigger string the desktop portal takes. Text that names no
 * usable combination yields no value.
 */
#include "Hotkey.h"

#include <gtest/gtest.h>

using platform::Hotkey;
using platform::hotkeyName;
using platform::hotkeyTrigger;
using platform::parseHotkey;

namespace {

constexpr std::uint16_t CtrlAltShift = Hotkey::Control | Hotkey::Alt | Hotkey::Shift;

// Spaces around the parts and case are ignored, Meta reads as Super, and aus in any case reads as
// an empty Hotkey whose trigger is empty.
TEST(Hotkey, ReadsTheCombinationsTheSettingsWrite) {
    const struct {
        const char *text;
        Hotkey key;
        const char *name;
        const char *trigger; // for the desktop portal
    } cases[] = {
        {"Strg+Alt+Umschalt+Q", {CtrlAltShift, 'q'}, "Strg+Alt+Umschalt+Q", "CTRL+ALT+SHIFT+q"},
        {" shift + ctrl + alt + q ",
         {CtrlAltShift, 'q'},
         "Strg+Alt+Umschalt+Q",
         "CTRL+ALT+SHIFT+q"},
        {"Super+F9", {Hotkey::Super, 0xffc6}, "Super+F9", "LOGO+F9"},
        {"Meta+f24", {Hotkey::Super, 0xffd5}, "Super+F24", "LOGO+F24"},
        {"F1", {0, 0xffbe}, "F1", "F1"},
        {"Umschalt+Print", {Hotkey::Shift, 0xff61}, "Umschalt+Druck", "SHIFT+Print"},
        {"Druck", {0, 0xff61}, "Druck", "Print"},
        {"Strg+Leertaste", {Hotkey::Control, 0x20}, "Strg+Leertaste", "CTRL+space"},
        {"Alt+Pause", {Hotkey::Alt, 0xff13}, "Alt+Pause", "ALT+Pause"},
        {"Strg+7", {Hotkey::Control, '7'}, "Strg+7", "CTRL+7"},
        {"aus", {}, "aus", ""},
        {"AUS", {}, "aus", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = parseHotkey(QString::fromUtf8(c.text));
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, c.key);
        EXPECT_EQ(hotkeyName(*key).toStdString(), c.name);
        EXPECT_EQ(hotkeyTrigger(*key).toStdString(), c.trigger);
        EXPECT_EQ(parseHotkey(hotkeyName(*key)), key); // the name reads back as the same key
    }
}

TEST(Hotkey, RefusesWhatNamesNoUsableCombination) {
    // Refused inputs include a letter, digit or space with no modifier or with Shift alone, empty
    // parts, repeated or unknown modifiers, and modifiers with no key. Multi-letter keys, function
    // keys outside F1 to F24 or with a leading zero, and non-ASCII letters are refused too.
    for (const char *text : {"", "   ", "Q", "Umschalt+Q", "Umschalt+Leertaste", "Strg+", "+Q",
                             "Strg++Q", "Strg+Strg+Q", "Strg+Hyper+Q", "Strg+Alt", "Strg+QQ",
                             "Strg+F0", "Strg+F25", "Strg+F09", "Strg+Ä", "Alt+Umschalt"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseHotkey(QString::fromUtf8(text)).has_value());
    }
}

} // namespace
