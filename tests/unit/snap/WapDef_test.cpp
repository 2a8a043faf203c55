/*
 * Tests the reading and writing of a wap.def file of eleven text slots, the random names given to
 * uploaded pictures, and the message texts built from the slots. readWapLines and readWapDefFile
 * turn bytes into a WapLines array indexed by slot. writeWapDefFile writes such an array back with
 * CR LF line ends, and reading that file again must give the same array. Failures come as
 * platform::RuntimeError, whose Number, Description and Details the tests check. Tests that touch
 * the disk first create a TemporaryRegistry, and userWapDefPath points into its folder.
 */
#include "RuntimeError.h"
#include "TemporaryRegistry.h"
#include "WapDef.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using wap::WapLines;

namespace {

// Builds a WapLines with only the listed slots set and every other slot left as a default QString.
// For example, {{0, "a"}, {2, "b"}} leaves slots 1 and 3 to 10 empty.
WapLines withSlots(std::initializer_list<std::pair<int, const char *>> filled) {
    WapLines lines;
    for (auto [slot, text] : filled)
        lines[std::size_t(slot)] = QString::fromUtf8(text);
    return lines;
}

// Every slot filled with its own number.
WapLines numberedSlots() {
    // Slot i holds the text of i, from "0" to "10". This array is the expected result for an
    // eleven-line input and the full array for the write test.
    WapLines lines;
    for (std::size_t slot = 0; slot < lines.size(); ++slot)
        lines[slot] = QString::number(slot);
    return lines;
}

} // namespace

TEST(WapDef, LinesTakeTheirSlotsAndBlankLinesStayEmpty) {
    const struct {
        const char *what;
        const char *content;
        WapLines expected;
    } cases[] = {
        {"four lines", "http://wap.example/p/\r\nftp.example\r\nkonto\r\npassive\r\n",
         withSlots(
             {{0, "http://wap.example/p/"}, {1, "ftp.example"}, {2, "konto"}, {3, "passive"}})},
        {"no final line end", "http://a/\r\nhost", withSlots({{0, "http://a/"}, {1, "host"}})},
        {"line ends without CR", "http://a/\nhost\nkonto\n",
         withSlots({{0, "http://a/"}, {1, "host"}, {2, "konto"}})},
        {"empty second line", "http://a/\r\n\r\nkonto\r\n",
         withSlots({{0, "http://a/"}, {2, "konto"}})},
        {"blank line shifts the meaning", "http://a/\r\n  \t\r\nhost\r\nkonto\r\n",
         withSlots({{0, "http://a/"}, {2, "host"}, {3, "konto"}})},
        {"kept as read, blanks included", " http://a/ \r\n host:2121\r\n",
         withSlots({{0, " http://a/ "}, {1, " host:2121"}})},
        {"eleven lines, the last ones ignored later",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", numberedSlots()},
        {"trailing blank lines beyond eleven are harmless",
         "a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n   \r\n\r\n", withSlots({{0, "a"}})},
        {"umlauts", "http://bilder.example/über/\r\n",
         withSlots({{0, "http://bilder.example/über/"}})},
        {"empty file", "", WapLines{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wap::readWapLines(QByteArray(c.content)), c.expected) << c.what;
}

// Here the twelfth line has text, unlike the trailing blank lines accepted above. readWapLines
// must throw number 9 with the German out-of-range description rather than drop that line.
TEST(WapDef, ANonBlankTwelfthLineIsSubscriptError9) {
    try {
        wap::readWapLines("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\nzwölf\r\n");
        // Reached only if nothing was thrown. FAIL ends the test at once.
        FAIL() << "no error";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.Number, 9);
        EXPECT_EQ(e.Description, QStringLiteral("Index außerhalb des gültigen Bereichs"));
    }
}

// Both an empty path and a file that does not exist in a fresh temporary folder must throw number
// 53. Only the start of the description is fixed by the test.
TEST(WapDef, AMissingFileIsError53) {
    QTemporaryDir folder;
    for (const QString &path : {QString(), folder.path() + QStringLiteral("/wap.def")}) {
        try {
            wap::readWapDefFile(path);
            // ADD_FAILURE rather than FAIL, so the loop still tries the second path.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.Number, 53);
            EXPECT_TRUE(e.Description.startsWith(QStringLiteral("Datei nicht gefunden")));
        }
    }
}

// Each hand-edited file is read, written and read again. The first case has 13 lines: slot 10 gets
// "elf", and the two blank lines after it are dropped on write.
TEST(WapDef, AWrittenFileReadsBackAsTheSameElevenLines) {
    TemporaryRegistry registry;
    const QString path = wap::userWapDefPath();
    // The WAP file sits beside the temporary registry's user file, so the test writes only inside
    // the temporary folder.
    ASSERT_EQ(path, QFileInfo(registry.userFile()).path() + QStringLiteral("/wap.def"));
    const struct {
        const char *what;
        QByteArray handEdited;
    } cases[] = {
        {"CR LF, blank lines between, blanks kept",
         "http://wap.example/p/\r\n\r\nftp.example:2121\r\n \t \r\n tls \r\n\r\n\r\n\r\n\r\n\r\n"
         "elf\r\n\r\n\r\n"},
        {"LF only, no final line end", "http://a/\nhost\nkonto\npassiv"},
        {"mixed line ends, umlauts", "http://bilder.example/über/\nhöst\r\n\nkönto\r\n"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        putFile(path, c.handEdited);
        const WapLines read = wap::readWapDefFile(path);
        // Writing what was read and reading it again must give the same array. The written bytes
        // are not compared with the input, because blank-only lines and line ends change.
        wap::writeWapDefFile(path, read);
        EXPECT_EQ(wap::readWapDefFile(path), read) << c.what;
        const QByteArray written = fileBytes(path);
        // Both counts being 11 means every line end is CR LF and none is a bare LF. This holds
        // even for the empty case, which writes eleven empty lines.
        EXPECT_EQ(written.count("\r\n"), 11) << c.what;
        EXPECT_EQ(written.count('\n'), 11) << c.what;
    }
    // Every slot written, and the folder made when it is missing.
    QFile::remove(path);
    QDir(QFileInfo(path).path()).removeRecursively();
    const WapLines full = numberedSlots();
    wap::writeWapDefFile(path, full);
    // With every slot filled, the file is exactly the eleven numbers, each followed by CR LF, with
    // nothing before or after.
    EXPECT_EQ(fileBytes(path),
              QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"));
    EXPECT_EQ(wap::readWapDefFile(path), full);
}

// A slot text that would not read back as itself must make the write throw number 5 naming "Zeile
// 5", the one-based line of slot 4. Such text is a CR LF or LF that would split it, a control
// character, or MaxWapLineBytes + 1 ASCII letters. The old file "alt\r\n" must stay as it was.
TEST(WapDef, SlotsThatCouldNotBeReadBackAreRefusedAndTheFileStaysAsItWas) {
    TemporaryRegistry registry;
    const QString path = wap::userWapDefPath();
    putFile(path, "alt\r\n");
    const struct {
        const char *what;
        QString slot;
        int number;
    } cases[] = {
        {"line end", QStringLiteral("a\r\nb"), 5},
        {"LF", QStringLiteral("a\nb"), 5},
        {"control character", QStringLiteral("a\x01"), 5},
        {"too long", QString(wap::MaxWapLineBytes + 1, u'x'), 5},
    };
    for (const auto &c : cases) {
        try {
            // Slot 2 holds valid text, so the refusal comes from slot 4 alone.
            WapLines lines = withSlots({{2, "ok"}});
            lines[4] = c.slot;
            wap::writeWapDefFile(path, lines);
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.Number, c.number) << c.what;
            EXPECT_TRUE(e.Description.contains(u"Zeile 5")) << c.what;
        }
        // Checked after each case, whether or not it threw, so a refused write must not have
        // touched the file.
        EXPECT_EQ(fileBytes(path), QByteArray("alt\r\n")) << c.what;
    }
    // A tab is text, blanks only are an empty line.
    WapLines lines;
    lines[0] = QStringLiteral("a\tb");
    lines[1] = QStringLiteral("   ");
    wap::writeWapDefFile(path, lines);
    // The file starts with "a\tb", then an empty line for the three blanks: blank-only text is
    // written as nothing rather than refused.
    EXPECT_TRUE(fileBytes(path).startsWith("a\tb\r\n\r\n"));
}

// A regular file named datei stands where the folder of wap.def would have to be, so that folder
// cannot be made. The error must be 75, and its Details must contain the blocking path.
TEST(WapDef, AnUnwritableFolderIsError75NamingTheFile) {
    TemporaryRegistry registry;
    const QString blocker = registry.folder() + QStringLiteral("/datei");
    putFile(blocker, "keine Ordner");
    try {
        wap::writeWapDefFile(blocker + QStringLiteral("/wap.def"), WapLines{});
        FAIL() << "no error";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.Number, 75);
        EXPECT_TRUE(e.Details.contains(blocker)) << e.Details.toStdString();
    }
}

// Draws 3000 names; each must be twelve characters, eight lowercase ASCII letters followed by
// ".jpg". The letters seen at each position are collected, and all names must differ.
TEST(WapDef, RemoteNamesAreEightRandomLettersAndJpg) {
    std::array<std::set<QChar>, 8> seen;
    std::set<QString> names;
    constexpr int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        const QString name = wap::nextRemoteName();
        // ASSERT, so a name of the wrong length stops the test before name[p] indexes past its
        // end.
        ASSERT_EQ(name.size(), 12) << name.toStdString();
        ASSERT_TRUE(name.endsWith(QStringLiteral(".jpg"))) << name.toStdString();
        for (int p = 0; p < 8; ++p) {
            ASSERT_TRUE(name[p] >= u'a' && name[p] <= u'z') << name.toStdString();
            seen[std::size_t(p)].insert(name[p]);
        }
        names.insert(name);
    }
    // 3000 draws of a uniform letter show all 26 except with a chance of about 26 · (25/26)^3000.
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(seen[std::size_t(p)].size(), 26u) << "position " << p;
    // 3000·2999/2 ≈ 4.5 million pairs over 26^8 ≈ 2.09e11 possible names gives the repeat chance
    // of about 2.2e-5.
    EXPECT_EQ(names.size(), std::size_t(draws)); // a repeat has a chance of about 2e-5
}

// pictureAddress appends the remote name to slot 0, and servicePage appends "w.htm" to it.
// doneText puts the address on its own CR LF line. printedLines gives the same text as five lines,
// with the address alone on the second and an empty fourth line.
TEST(WapDef, TheMessageAndThePrintoutAreMadeOfTheirPartsInOrder) {
    const WapLines lines = withSlots({{0, "http://wap.example/b/"}});
    const QString address = wap::pictureAddress(lines, QStringLiteral("qwertzui.jpg"));
    EXPECT_EQ(address, QStringLiteral("http://wap.example/b/qwertzui.jpg"));
    EXPECT_EQ(wap::servicePage(lines), QStringLiteral("http://wap.example/b/w.htm"));
    EXPECT_EQ(wap::askText, QStringLiteral("Das Bild wird nun in's Internet übertragen.\r\n"
                                           "Bitte stellen Sie eine Internetverbindung am PC her!"));
    EXPECT_EQ(wap::doneText(address),
              QStringLiteral("Übertragung erfolgreich beendet!\r\n"
                             "Sie können das Bild innerhalb von 24 Stunden mit Ihrem Handy im WAP* "
                             "unter \r\n"
                             "http://wap.example/b/qwertzui.jpg\r\n"
                             "downloaden!\r\n\r\n"
                             "*Es entstehen WAP-Gebühren Ihres Dienstanbieters!\r\n\r\n"
                             "Möchten Sie die Adresse ausdrucken?"));
    EXPECT_EQ(wap::printedLines(address),
              QStringList({QStringLiteral("Sie können das Bild innerhalb von 24 Stunden mit Ihrem "
                                          "Handy im WAP* unter "),
                           address, QStringLiteral("downloaden!"), QString(),
                           QStringLiteral("*Es entstehen WAP-Gebühren Ihres Dienstanbieters!")}));
}
