/*
 * Checks how the about box reads registry values. keyValueText turns raw value data into text by
 * its type. GetKeyValue reads a value from the machine store of a TemporaryRegistry and returns
 * whether it was read, leaving empty text whenever it fails.
 */
#include "SysInfo.h"

#include "Registry.h"
#include "TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace registry = platform::registry;

TEST(GetKeyValue, FormatsEachValueTypeAsTheAboutBoxReadsIt) {
    struct Case {
        std::uint32_t type;
        QByteArray data;
        const char *expected;
    };
    // A string is cut at its first NUL byte and decoded as UTF-8. A DWORD becomes "&h" followed by
    // the bytes in reverse order: 0a 00 10 01 reads back as 1, 10, 0 and A, which gives &h1100A.
    const Case cases[] = {
        {registry::REG_SZ, QByteArray("C:\\Programme\\msinfo32.exe\0", 26),
         "C:\\Programme\\msinfo32.exe"},
        {registry::REG_SZ, "ohne Null", "ohne Null"},
        {registry::REG_SZ, QByteArray("\0", 1), ""},
        {registry::REG_SZ, "Größe", "Größe"},
        // Bytes from the last to the first, each without leading zeros; a last NUL byte goes.
        {registry::REG_DWORD, QByteArray("\x0a\x00\x10\x01", 4), "&h1100A"},
        {registry::REG_DWORD, QByteArray("\xff\xfe\xfd\xfc", 4), "&hFCFDFEFF"},
        {registry::REG_DWORD, QByteArray("\x01\x00\x00\x00", 4), "&h001"},
        {registry::REG_DWORD, QByteArray("\x00\x00\x00\x00", 4), "&h000"},
        {registry::REG_DWORD, {}, "&h"},
        // Other types keep what the caller had.
        {registry::REG_BINARY, "\x01\x02", "vorher"},
        {registry::REG_EXPAND_SZ, "%PATH%", "vorher"},
    };
    // The caller's text "vorher" is passed in, so the cases show which types overwrite it.
    for (const Case &c : cases)
        EXPECT_EQ(keyValueText(c.type, c.data, QStringLiteral("vorher")),
                  QString::fromUtf8(c.expected))
            << c.type << " " << c.data.toHex().constData();
}

TEST(GetKeyValue, ReadsTheMachineStoreAndFailsWithEmptyTextWhereNothingIsReadable) {
    TemporaryRegistry store;
    // The machine store is written as a .reg file with one string, one DWORD and one string of
    // 1100 characters.
    putFile(store.machineFile(), "Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Werkzeuge]\n"
                                 "\"Pfad\"=\"/usr/bin/werkzeug\"\n"
                                 "\"Zahl\"=dword:0000002a\n"
                                 "\"Lang\"=\"" +
                                     QByteArray(1100, 'x') + "\"\n");
    const QString key = QStringLiteral("SOFTWARE\\Werkzeuge");

    struct Case {
        QString key, value;
        bool found;
        const char *text;
    };
    const Case cases[] = {
        {key, QStringLiteral("Pfad"), true, "/usr/bin/werkzeug"},
        {key, QStringLiteral("Zahl"), true, "&h002A"},
        {key, QStringLiteral("fehlt"), false, ""},
        {QStringLiteral("SOFTWARE\\Fehlt"), QStringLiteral("Pfad"), false, ""},
        // Longer than the 1024-byte buffer.
        {key, QStringLiteral("Lang"), false, ""},
    };
    for (const Case &c : cases) {
        // The text starts as "vorher" and every failing case expects it empty, so a failed read
        // clears the caller's text.
        QString text = QStringLiteral("vorher");
        EXPECT_EQ(GetKeyValue(registry::HKEY_LOCAL_MACHINE, c.key, c.value, text), c.found)
            << c.value.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value.toStdString();
    }
}
