/*
 * Parses hotkey settings such as Strg+Alt+F5 into modifier bits and an X keysym. It writes a
 * Hotkey back either as settings text or as the trigger string a portal takes. Words match without
 * regard to case, in German or English; the last '+' part is the key and every earlier part is a
 * modifier. Parsing and writing use the same two tables, so names written by hotkeyName parse back
 * to the same key. "aus" parses to a default Hotkey, which hotkeyName writes back as "aus".
 */
#include "Hotkey.h"

#include <QStringList>

#include <array>

namespace platform {
namespace {

struct Word {
    const char16_t *german;
    const char16_t *english;
    std::uint32_t value;
    const char16_t *portal; // the XKB name, or the portal's modifier
};

// Modifiers in the order they are written.
constexpr std::array<Word, 4> Modifiers{{{u"Strg", u"Ctrl", Hotkey::Control, u"CTRL"},
                                         {u"Alt", u"Alt", Hotkey::Alt, u"ALT"},
                                         {u"Umschalt", u"Shift", Hotkey::Shift, u"SHIFT"},
                                         {u"Super", u"Meta", Hotkey::Super, u"LOGO"}}};

// F1 to F24 have consecutive keysyms starting here, so Fn is KeysymF1 + n - 1.
constexpr std::uint32_t KeysymF1 = 0xffbe;
constexpr int FunctionKeys = 24;
constexpr std::array<Word, 3> NamedKeys{{{u"Druck", u"Print", 0xff61, u"Print"},
                                         {u"Pause", u"Pause", 0xff13, u"Pause"},
                                         {u"Leertaste", u"Space", 0x20, u"space"}}};

bool sameWord(QStringView text, const char16_t *word) {
    return text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

std::optional<std::uint32_t> keysymOf(QStringView word) {
    if (word.size() == 1) {
        const char16_t c = QChar(word.front()).toLower().unicode();
        // Letters are folded to lower case, because the lower-case keysym is the one bound to the
        // key.
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            return c; // Latin-1 keysyms are the characters themselves
    }
    if (word.size() >= 2 && (word.front() == u'F' || word.front() == u'f')) {
        bool ok = false;
        const int n = word.mid(1).toInt(&ok);
        // A leading zero is refused, so each key has a single spelling. For example, F07 and F0
        // fail, while F7 gives KeysymF1 + 6.
        if (ok && n >= 1 && n <= FunctionKeys && !word.mid(1).startsWith(u'0'))
            return KeysymF1 + static_cast<std::uint32_t>(n - 1);
    }
    for (const Word &key : NamedKeys)
        if (sameWord(word, key.german) || sameWord(word, key.english))
            return key.value;
    return std::nullopt;
}

} // namespace

std::optional<Hotkey> parseHotkey(QStringView text) {
    text = text.trimmed();
    if (sameWord(text, u"aus"))
        return Hotkey{};
    const QList<QStringView> words = text.split(u'+');
    Hotkey key;
    // Every word but the last must be a modifier. An unknown word or a repeated modifier fails the
    // whole text, as in Strg+Ctrl+A.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QStringView word = words[i].trimmed();
        std::uint16_t bit = 0;
        for (const Word &modifier : Modifiers)
            if (sameWord(word, modifier.german) || sameWord(word, modifier.english))
                bit = static_cast<std::uint16_t>(modifier.value);
        if (bit == 0 || (key.modifiers & bit))
            return std::nullopt;
        key.modifiers |= bit;
    }
    // An empty last word, such as the one after a trailing '+', finds no keysym and fails.
    const auto keysym = keysymOf(words.back().trimmed());
    if (!keysym)
        return std::nullopt;
    key.keysym = *keysym;
    // Keysyms below 0x100 are typed characters and need Ctrl, Alt or Super. So Umschalt+A is
    // refused while Umschalt+F5 passes.
    const bool typed = key.keysym < 0x100;
    if (typed && !(key.modifiers & (Hotkey::Control | Hotkey::Alt | Hotkey::Super)))
        return std::nullopt;
    return key;
}

namespace {

// Modifiers in their order, then the key: `german` chooses the settings' words or the portal's.
QString joinWords(const Hotkey &key, bool german) {
    QStringList words;
    for (const Word &modifier : Modifiers)
        if (key.modifiers & modifier.value)
            words << QString::fromUtf16(german ? modifier.german : modifier.portal);
    QString last;
    // Function keys are written as F and their number, so KeysymF1 + 6 gives F7.
    if (key.keysym >= KeysymF1 && key.keysym < KeysymF1 + FunctionKeys)
        last = QStringLiteral("F%1").arg(key.keysym - KeysymF1 + 1);
    for (const Word &named : NamedKeys)
        if (named.value == key.keysym)
            last = QString::fromUtf16(german ? named.german : named.portal);
    if (last.isEmpty()) {
        // Anything else is a typed character, whose keysym is the character itself.
        const QChar c(static_cast<char16_t>(key.keysym));
        last = german ? c.toUpper() : c; // XKB names letters in lower case
    }
    words << last;
    return words.join(u'+');
}

} // namespace

QString hotkeyName(const Hotkey &key) {
    return key.isOff() ? QStringLiteral("aus") : joinWords(key, true);
}

QString hotkeyTrigger(const Hotkey &key) {
    return key.isOff() ? QString() : joinWords(key, false);
}

} // namespace platform
