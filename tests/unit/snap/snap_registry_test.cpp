/*
 * Tests the snap registry helpers over a temporary store. ReadRegString turns the stored value
 * under a hive and key into text, WriteRegString stores text, and QueryRegValue reads through a
 * key handle. Values are placed with putValue and checked with getValue and the raw store file, so
 * each test sees both what snap reports and what is stored.
 */
#include "Registry.h"
#include "TemporaryRegistry.h"
#include "snap.h"

#include <gtest/gtest.h>

namespace registry = platform::registry;

namespace {

QString readSetting(const char *name) {
    return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, QString::fromUtf8(name));
}

} // namespace

// REG_SZ bytes are UTF-8 text cut at the first NUL. REG_BINARY is read as a little-endian signed
// 16-bit number from its first two bytes: \x34\x12 gives 0x1234 = 4660, \xff\xff gives -1, and 01
// 00 02 00 gives 1. A single byte counts as unsigned, and no bytes give 0. REG_DWORD and
// REG_EXPAND_SZ give empty text.
TEST(snapRegistry, ReadRegStringTurnsEachStoredFormIntoText) {
    struct Case {
        const char *what;
        std::uint32_t type;
        QByteArray bytes;
        const char *text;
    };
    const Case cases[] = {
        {"blank string", registry::REG_SZ, "", ""},
        {"string without NUL", registry::REG_SZ, "176", "176"},
        {"string with trailing NUL", registry::REG_SZ, QByteArray("176\0", 4), "176"},
        {"NUL in the middle", registry::REG_SZ,
         QByteArray("17\0"
                    "6",
                    4),
         "17"},
        {"only a NUL", registry::REG_SZ, QByteArray("\0", 1), ""},
        {"umlauts", registry::REG_SZ, "Größe", "Größe"},
        {"binary of no bytes", registry::REG_BINARY, "", "0"},
        {"binary of 1 byte", registry::REG_BINARY, "\x05", "5"},
        {"binary of 1 high byte", registry::REG_BINARY, "\xff", "255"},
        {"binary of 2 bytes", registry::REG_BINARY, "\x34\x12", "4660"},
        {"binary -1", registry::REG_BINARY, "\xff\xff", "-1"},
        {"binary -32768", registry::REG_BINARY, QByteArray("\x00\x80", 2), "-32768"},
        {"binary of 4 bytes", registry::REG_BINARY, QByteArray("\x01\x00\x02\x00", 4), "1"},
        {"binary of 4 bytes, negative", registry::REG_BINARY, "\xfe\xff\x7f\x7f", "-2"},
        {"dword", registry::REG_DWORD, QByteArray("\xb0\x00\x00\x00", 4), ""},
        {"expandable string", registry::REG_EXPAND_SZ, "176", ""},
    };
    TemporaryRegistry store;
    for (const Case &c : cases)
        [&] {
            // Every case overwrites the same value Breite, so each read sees only that case's type
            // and bytes.
            ASSERT_EQ(putValue(snap::SettingsKey, QStringLiteral("Breite"), c.type, c.bytes),
                      registry::Status::Success)
                << c.what;
            EXPECT_EQ(readSetting("Breite"), QString::fromUtf8(c.text)) << c.what;
        }();
}

// Each of these gives empty text: no key at all, the key without the named value, another key
// name, and a zero handle passed to QueryRegValue.
TEST(snapRegistry, AMissingKeyOrValueOrAZeroHandleGivesEmptyText) {
    TemporaryRegistry store;
    EXPECT_EQ(readSetting("Breite"), QString());
    ASSERT_EQ(putValue(snap::SettingsKey, QStringLiteral("Höhe"), registry::REG_SZ, "1"),
              registry::Status::Success);
    EXPECT_EQ(readSetting("Breite"), QString());
    EXPECT_EQ(snap::ReadRegString(snap::HKEY_CURRENT_USER, QStringLiteral("Anders"),
                                  QStringLiteral("Höhe")),
              QString());
    EXPECT_EQ(snap::QueryRegValue(0, QStringLiteral("Höhe")), QString());
}

// Text must read back unchanged, including empty, blank-padded and non-ASCII text. It must be
// stored as REG_SZ holding exactly its UTF-8 bytes. In the file, the last text written, "-1",
// appears quoted under key Quilma.
TEST(snapRegistry, WrittenTextReadsBackTheSameAndIsStoredWithoutNul) {
    const char *texts[] = {"176", "", "  176  ", "Nokia 7650", "Größe ß €", "-1"};
    TemporaryRegistry store;
    for (const char *text : texts) {
        const QString value = QString::fromUtf8(text);
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, QStringLiteral("Höhe"),
                             value);
        EXPECT_EQ(readSetting("Höhe"), value);
        const auto stored =
            getValue(registry::HKEY_CURRENT_USER, snap::SettingsKey, QStringLiteral("Höhe"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->first, registry::REG_SZ);
        EXPECT_EQ(stored->second, value.toUtf8()) << "no terminating NUL";
    }
    EXPECT_TRUE(
        fileBytes(store.userFile()).contains("[HKEY_CURRENT_USER\\Quilma]\n\"Höhe\"=\"-1\"\n"));
}

// WriteRegString on HKEY_LOCAL_MACHINE returns without storing anything. The value cannot be read
// back, and neither the machine nor the user store file is created.
TEST(snapRegistry, WritingToTheMachineHiveIsIgnored) {
    TemporaryRegistry store;
    snap::WriteRegString(snap::HKEY_LOCAL_MACHINE, snap::SettingsKey, QStringLiteral("Breite"),
                         QStringLiteral("176"));
    EXPECT_EQ(
        snap::ReadRegString(snap::HKEY_LOCAL_MACHINE, snap::SettingsKey, QStringLiteral("Breite")),
        QString());
    EXPECT_FALSE(QFile::exists(store.machineFile()));
    EXPECT_FALSE(QFile::exists(store.userFile()));
}
