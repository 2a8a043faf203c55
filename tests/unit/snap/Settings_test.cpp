/*
 * Tests the settings layer: text parsers, readers that fall back to defaults on unusable text,
 * writers, and where values end up. Each test uses a TemporaryRegistry, so the store and stored
 * helpers work in a test-local store. Those helpers write and read raw strings under
 * snap::SettingsKey and bypass the settings functions, so readers see text exactly as planted.
 * Further tests check that the password goes to the settings file when there is no keyring, that
 * reading creates no file, the exact file format, and that every setting has a row in the README
 * and help tables.
 */
#include "Settings.h"
#include "TemporaryRegistry.h"
#include "snap.h"

#include <QFile>

#include <gtest/gtest.h>

namespace registry = platform::registry;

namespace {

// Writes the text unchanged, so a test can plant malformed values.
void store(QStringView name, const char *text) {
    snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, name.toString(),
                         QString::fromUtf8(text));
}

// Reads back the raw stored string, which shows how a writer formatted a value.
QString stored(QStringView name) {
    return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, name.toString());
}

} // namespace

TEST(Settings, NumberTextsAreWholeDecimalNumbersOf32Bits) {
    // Outer whitespace, leading zeros and "+" are accepted. Inner blanks, decimals, exponents and
    // hex are refused. 2147483648 overflows 32 bits and gives nullopt, and the minimum is written
    // as -2147483647 - 1 so the literal fits in int.
    const std::pair<const char *, std::optional<std::int32_t>> cases[] = {
        {"176", 176},
        {" 176 ", 176},
        {"\t176\n", 176},
        {"0176", 176},
        {"+7", 7},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12.5", std::nullopt},
        {"1e2", std::nullopt},
        {"0x10", std::nullopt},
        {"17 6", std::nullopt},
    };
    for (auto [text, number] : cases)
        EXPECT_EQ(settings::numberFromText(QString::fromUtf8(text)), number) << '"' << text << '"';
}

TEST(Settings, AnUploadFolderIsFolderNamesBelowTheLogin) {
    // An empty text means the login folder itself. Names are joined by single slashes. A leading
    // or trailing slash, an empty part, "." or "..", a blank-only part, and control characters
    // (CR, LF, tab, U+0085) are refused.
    const std::pair<const char16_t *, bool> cases[] = {
        {u"", true},
        {u"bilder", true},
        {u"bilder/handy", true},
        {u"Mein Ordner", true},
        {u"a.b/.c", true},
        {u"Bilder/Größe", true},
        {u"/bilder", false},
        {u"bilder/", false},
        {u"a//b", false},
        {u"..", false},
        {u"a/../b", false},
        {u".", false},
        {u"a/./b", false},
        {u"a/ /b", false},
        {u"a\r\nDELE x", false},
        {u"a\tb", false},
        {u"a\u0085b", false},
    };
    for (auto [text, valid] : cases)
        EXPECT_EQ(settings::isUploadFolder(QString::fromUtf16(text)), valid)
            << QString::fromUtf16(text).toStdString();
}

TEST(Settings, TruthTextsAreNumbersOrTruthWords) {
    // Any number other than zero is true, and "-1" counts as a number. 0, 0.0, -0 and +.0 are
    // false. The two truth-word pairs match in any case. "ja", an exponent, "--1" and a lone "."
    // give nullopt.
    const std::pair<const char *, std::optional<bool>> cases[] = {
        {"-1", true},         {"0", false},          {" -1 ", true},
        {"1", true},          {"2", true},           {"0.0", false},
        {"0.5", true},        {"-0", false},         {"True", true},
        {"true", true},       {"TRUE", true},        {"False", false},
        {"Wahr", true},       {"wahr", true},        {"Falsch", false},
        {"FALSCH", false},    {"", std::nullopt},    {"  ", std::nullopt},
        {"ja", std::nullopt}, {"-", std::nullopt},   {"1.2.3", std::nullopt},
        {".5", true},         {"5.", true},          {"+.0", false},
        {".", std::nullopt},  {"1e3", std::nullopt}, {"--1", std::nullopt},
    };
    for (auto [text, truth] : cases)
        EXPECT_EQ(settings::truthFromText(QString::fromUtf8(text)), truth) << '"' << text << '"';
}

TEST(Settings, CaptureSizeComesFromBreiteAndHoeheWith128ForAnythingUnusable) {
    // Breite and Höhe follow the same rules: 1 to 65535 is kept. 0, negative numbers, 65536,
    // 32-bit overflow and text that is not a number all read as 128.
    const std::pair<const char *, std::int32_t> cases[] = {
        {"176", 176},        {" 176 ", 176},       {"   ", 128},   {"", 128},
        {"abc", 128},        {"99999999999", 128}, {"1", 1},       {"65535", 65535},
        {"0", 128},          {"-5", 128},          {"65536", 128}, {"99999999", 128},
        {"2147483647", 128}, {"-2147483648", 128},
    };
    TemporaryRegistry registry;
    EXPECT_EQ(settings::readCaptureWidth(), 128);
    EXPECT_EQ(settings::readCaptureHeight(), 128);
    for (auto [text, pixels] : cases) {
        store(u"Breite", text);
        store(u"Höhe", text);
        EXPECT_EQ(settings::readCaptureWidth(), pixels) << '"' << text << '"';
        EXPECT_EQ(settings::readCaptureHeight(), pixels) << '"' << text << '"';
    }
    // The writers store any number as given, -3 included, but the reader refuses -3 and returns
    // 128.
    settings::writeCaptureWidth(208);
    settings::writeCaptureHeight(-3);
    EXPECT_EQ(stored(u"Breite"), QStringLiteral("208"));
    EXPECT_EQ(stored(u"Höhe"), QStringLiteral("-3"));
    EXPECT_EQ(settings::readCaptureWidth(), 208);
    EXPECT_EQ(settings::readCaptureHeight(), 128);
}

TEST(Settings, JpegQualityComesFromJpegQualitaetWithin1To100Else100) {
    // The quality must be from 1 to 100. Anything else, including 0, 101, empty text and a
    // decimal, reads as 100, not as the nearest bound.
    const std::pair<const char *, std::int32_t> cases[] = {
        {"85", 85},   {" 1 ", 1}, {"100", 100}, {"0", 100},    {"101", 100},
        {"-20", 100}, {"", 100},  {"gut", 100}, {"92.5", 100},
    };
    TemporaryRegistry registry;
    EXPECT_EQ(settings::readJpegQuality(), 100);
    for (auto [text, quality] : cases) {
        store(u"JpegQualität", text);
        EXPECT_EQ(settings::readJpegQuality(), quality) << '"' << text << '"';
    }
}

TEST(Settings, CaptureHelpIsOffUnlessCHilfeHoldsATrueValue) {
    // Unlike truthFromText, an empty, blank or unknown text reads as false here, not as nullopt.
    const std::pair<const char *, bool> cases[] = {
        {"-1", true}, {"0", false}, {"", false}, {"  ", false}, {"Wahr", true}, {"ja", false},
    };
    TemporaryRegistry registry;
    EXPECT_FALSE(settings::readCaptureHelp());
    for (auto [text, on] : cases) {
        store(u"CHilfe", text);
        EXPECT_EQ(settings::readCaptureHelp(), on) << '"' << text << '"';
    }
    // true is stored as "-1" and false as "0", both of which truthFromText reads back.
    settings::writeCaptureHelp(true);
    EXPECT_EQ(stored(u"CHilfe"), QStringLiteral("-1"));
    EXPECT_TRUE(settings::readCaptureHelp());
    settings::writeCaptureHelp(false);
    EXPECT_EQ(stored(u"CHilfe"), QStringLiteral("0"));
    EXPECT_FALSE(settings::readCaptureHelp());
}

TEST(Settings, TheLastFrameIsFourWholeNumbersWithASizeACaptureCouldHave) {
    // A frame is four integers separated by commas, with blanks allowed. Positions may reach plus
    // or minus 16777216, and width and height must be from 1 to 65535. Three or five numbers, or a
    // decimal, are refused.
    const std::pair<const char *, std::optional<QRect>> cases[] = {
        {"10,20,128,160", QRect(10, 20, 128, 160)},
        {" -5 , 7 ,1,1 ", QRect(-5, 7, 1, 1)},
        {"16777216,-16777216,65535,65535", QRect(16777216, -16777216, 65535, 65535)},
        {"16777217,0,128,128", std::nullopt},
        {"0,0,0,128", std::nullopt},
        {"0,0,128,65536", std::nullopt},
        {"0,0,128", std::nullopt},
        {"0,0,128,128,1", std::nullopt},
        {"0,0,12.5,128", std::nullopt},
        {"", std::nullopt},
    };
    TemporaryRegistry registry;
    EXPECT_EQ(settings::readLastFrame(), std::nullopt);
    for (auto [text, frame] : cases) {
        store(u"LetzterBereich", text);
        EXPECT_EQ(settings::readLastFrame(), frame) << '"' << text << '"';
    }
    // The frame is written with commas and no blanks, and it reads back identical.
    settings::writeLastFrame(QRect(-3, 1200, 176, 208));
    EXPECT_EQ(stored(u"LetzterBereich"), QStringLiteral("-3,1200,176,208"));
    EXPECT_EQ(settings::readLastFrame(), QRect(-3, 1200, 176, 208));
}

TEST(Settings, ThePhoneProfileIsStoredAsGivenAndReadWithoutBlanksAtItsEnds) {
    TemporaryRegistry registry;
    // The default applies when the value is missing or blank. The value is stored untrimmed and
    // trimmed only on read.
    EXPECT_EQ(settings::readPhoneProfile(), QStringLiteral("Benutzerdefiniert"));
    settings::writePhoneProfile(QStringLiteral(" Nokia 7650 "));
    EXPECT_EQ(stored(u"Handy"), QStringLiteral(" Nokia 7650 "));
    EXPECT_EQ(settings::readPhoneProfile(), QStringLiteral("Nokia 7650"));
    settings::writePhoneProfile(QStringLiteral("   "));
    EXPECT_EQ(settings::readPhoneProfile(), QStringLiteral("Benutzerdefiniert"));
}

TEST(Settings, TheUploadPasswordIsVorbatilUntilAnotherIsStoredAndKeepsItsBlanks) {
    TemporaryRegistry registry;
    // Unlike the phone profile, the password keeps its blanks on read. An empty stored value
    // brings the default back.
    EXPECT_EQ(settings::readWapPassword(), QStringLiteral("vorbatil"));
    store(u"WapPasswort", " geheim ");
    EXPECT_EQ(settings::readWapPassword(), QStringLiteral(" geheim "));
    store(u"WapPasswort", "");
    EXPECT_EQ(settings::readWapPassword(), QStringLiteral("vorbatil"));
}

// Without a keyring (no application object, so no keyring is asked) the settings file holds
// the password; an empty one removes it.
TEST(Settings, WithoutAKeyringTheUploadPasswordGoesIntoTheSettingsFile) {
    const struct {
        const char *what;
        const char *before; // WapPasswort before, null when absent
        const char *written;
        const char *after; // WapPasswort after, null when absent
        const char *read;
    } cases[] = {
        {"first password", nullptr, "geheim", "geheim", "geheim"},
        {"replaces the old one, blanks kept", "alt", " mit Blanks ", " mit Blanks ",
         " mit Blanks "},
        {"empty removes it", "alt", "", nullptr, "vorbatil"},
        {"empty without one", nullptr, "", nullptr, "vorbatil"},
        {"umlauts", nullptr, "Grüße", "Grüße", "Grüße"},
    };
    for (const auto &c : cases) {
        // A fresh registry per row lets each case start from its own "before" state.
        TemporaryRegistry registry;
        if (c.before)
            store(u"WapPasswort", c.before);
        EXPECT_FALSE(settings::secretStoreAvailable()) << c.what;
        // writeWapPassword reports where it put the password, which is the settings file here.
        EXPECT_EQ(settings::writeWapPassword(QString::fromUtf8(c.written)),
                  settings::PasswordPlace::SettingsFile)
            << c.what;
        const auto value =
            getValue(registry::HKEY_CURRENT_USER, snap::SettingsKey, QStringLiteral("WapPasswort"));
        // An empty password must leave no WapPasswort entry at all, even when an old one existed.
        EXPECT_EQ(value.has_value(), c.after != nullptr) << c.what;
        if (value && c.after) {
            // The stored bytes are compared with the UTF-8 bytes of the literal, so the umlaut row
            // shows that the file holds UTF-8.
            EXPECT_EQ(value->second, QByteArray(c.after)) << c.what;
        }
        EXPECT_EQ(settings::readWapPassword(), QString::fromUtf8(c.read)) << c.what;
    }
}

TEST(Settings, ReadingWithoutAStoreWritesNothing) {
    TemporaryRegistry registry;
    settings::readCaptureWidth();
    settings::readCaptureHeight();
    settings::readCaptureHelp();
    settings::readPhoneProfile();
    // The folder of the user file must still not exist after these reads alone.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(registry.userFile()).path()));
}

TEST(Settings, AllLiveUnderHkeyCurrentUserQuilma) {
    TemporaryRegistry registry;
    settings::writeCaptureWidth(176);
    settings::writeCaptureHeight(220);
    settings::writeCaptureHelp(true);
    settings::writePhoneProfile(QStringLiteral("Nokia 7650"));
    // The keys appear in write order under one section, as plain string values, and the Höhe key
    // keeps its umlaut.
    EXPECT_EQ(fileBytes(registry.userFile()), "Windows Registry Editor Version 5.00\n"
                                              "\n"
                                              "[HKEY_CURRENT_USER\\Quilma]\n"
                                              "\"Breite\"=\"176\"\n"
                                              "\"Höhe\"=\"220\"\n"
                                              "\"CHilfe\"=\"-1\"\n"
                                              "\"Handy\"=\"Nokia 7650\"\n");
}

// A setting the program reads must have its own row in the settings tables of the README and
// of the help.
TEST(Settings, EverySettingHasARowInTheReadmeAndTheHelp) {
    const struct {
        const char *file;
        const char *sectionStart;
        const char *nextSection;
        const char *row;
    } documents[] = {
        {"/README.md", "\n## Settings", "\n## ", "\n| `%1` |"},
        {"/data/help/quilma.htm", "<h2 id=\"einstellungen\">", "<h2",
         "<tr><td><code>%1</code></td>"},
    };
    const QStringList names = settings::settingNames();
    // The count is fixed at 17, so adding a setting means changing this number as well as both
    // tables.
    EXPECT_EQ(names.size(), 17);
    for (const auto &document : documents) {
        SCOPED_TRACE(document.file);
        QFile file(QStringLiteral(QUILMA_SOURCE_DIR) + QLatin1String(document.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype table = text.indexOf(QLatin1String(document.sectionStart));
        ASSERT_GE(table, 0);
        // A section runs from its heading to the next heading of its kind. When there is none, end
        // is -1, and the negative length makes mid take the rest of the text.
        const qsizetype end = text.indexOf(QLatin1String(document.nextSection), table + 1);
        const QString section = text.mid(table, end - table);
        // The pattern puts the name in the first cell of its own row, so a mention in prose or in
        // another setting's row does not count.
        for (const QString &name : names)
            EXPECT_TRUE(section.contains(QString::fromUtf8(document.row).arg(name)))
                << name.toStdString() << " has no row of its own in the settings table";
    }
}
