/*
 * Checks the reading of the wap.def lines and the texts built from them. readWapLines splits the
 * bytes at CRLF or LF into numbered slots. It keeps each line as read, leaves lines of only blanks
 * empty in their own slot, and raises error 9 for a non-blank twelfth line. readWapDefFile raises
 * error 53 when the file is not there. The random remote names, the picture address and service
 * page made from slot 0, and the German message and printout around that address are checked as
 * exact strings.
 */
#include "RuntimeError.h"
#include "WapDef.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using wap::WapLines;

namespace {

// Builds the expected lines with only the given slots set; every other slot stays as a default
// WapLines leaves it.
WapLines withSlots(std::initializer_list<std::pair<int, const char *>> filled) {
    WapLines lines;
    for (auto [slot, text] : filled)
        lines[std::size_t(slot)] = QString::fromUtf8(text);
    return lines;
}

} // namespace

TEST(WapDef, LinesTakeTheirSlotsAndBlankLinesStayEmpty) {
    // what names the case, content is the file's bytes, expected the slots they must fill; a line
    // of only spaces and a tab still takes a slot, which is why host lands in slot 2.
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
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
         withSlots({{0, "0"},
                    {1, "1"},
                    {2, "2"},
                    {3, "3"},
                    {4, "4"},
                    {5, "5"},
                    {6, "6"},
                    {7, "7"},
                    {8, "8"},
                    {9, "9"},
                    {10, "10"}})},
        {"trailing blank lines beyond eleven are harmless",
         "a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n   \r\n\r\n", withSlots({{0, "a"}})},
        {"umlauts", "http://bilder.example/über/\r\n",
         withSlots({{0, "http://bilder.example/über/"}})},
        {"empty file", "", WapLines{}},
    };
    // The case name goes with each failure, so a wrong slot can be traced to its input.
    for (const auto &c : cases)
        EXPECT_EQ(wap::readWapLines(QByteArray(c.content)), c.expected) << c.what;
}

TEST(WapDef, ANonBlankTwelfthLineIsSubscriptError9) {
    try {
        // Eleven lines fill slots 0 to 10; a twelfth with text has no slot, while the blank lines
        // past eleven in the case above are allowed.
        wap::readWapLines("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\nzwölf\r\n");
        FAIL() << "no error";
    } catch (const platform::RuntimeError &e) {
        // The error carries number 9 and the German text for an index out of range.
        EXPECT_EQ(e.Number, 9);
        EXPECT_EQ(e.Description, QStringLiteral("Index außerhalb des gültigen Bereichs"));
    }
}

TEST(WapDef, AMissingFileIsError53) {
    QTemporaryDir folder;
    // Both an empty path and a path in a new, empty temporary folder must give error 53; only the
    // start of the description is compared, so more may follow it.
    for (const QString &path : {QString(), folder.path() + QStringLiteral("/wap.def")}) {
        try {
            wap::readWapDefFile(path);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the second path.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.Number, 53);
            EXPECT_TRUE(e.Description.startsWith(QStringLiteral("Datei nicht gefunden")));
        }
    }
}

TEST(WapDef, RemoteNamesAreEightRandomLettersAndJpg) {
    std::array<std::set<QChar>, 8> seen;
    std::set<QString> names;
    constexpr int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        const QString name = wap::nextRemoteName();
        // Eight letters and the four characters of .jpg make 12.
        ASSERT_EQ(name.size(), 12) << name.toStdString();
        ASSERT_TRUE(name.endsWith(QStringLiteral(".jpg"))) << name.toStdString();
        for (int p = 0; p < 8; ++p) {
            ASSERT_TRUE(name[p] >= u'a' && name[p] <= u'z') << name.toStdString();
            // The letters are kept by position, so a position that never changes or skips letters
            // shows in the check below.
            seen[std::size_t(p)].insert(name[p]);
        }
        names.insert(name);
    }
    // 3000 draws of a uniform letter show all 26 except with a chance of about 26 · (25/26)^3000.
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(seen[std::size_t(p)].size(), 26u) << "position " << p;
    EXPECT_EQ(names.size(), std::size_t(draws)); // a repeat has a chance of about 2e-5
}

TEST(WapDef, TheMessageAndThePrintoutAreMadeOfTheirPartsInOrder) {
    const WapLines lines = withSlots({{0, "http://wap.example/b/"}});
    const QString address = wap::pictureAddress(lines, QStringLiteral("qwertzui.jpg"));
    // pictureAddress joins slot 0 and the name with nothing in between, so slot 0 carries the
    // closing slash.
    EXPECT_EQ(address, QStringLiteral("http://wap.example/b/qwertzui.jpg"));
    // servicePage is slot 0 with w.htm after it.
    EXPECT_EQ(wap::servicePage(lines), QStringLiteral("http://wap.example/b/w.htm"));
    EXPECT_EQ(wap::askText, QStringLiteral("Das Bild wird nun in's Internet übertragen.\r\n"
                                           "Bitte stellen Sie eine Internetverbindung am PC her!"));
    // doneText puts the address on a line of its own between CRLF lines, and ends with the
    // question whether to print it.
    EXPECT_EQ(wap::doneText(address),
              QStringLiteral("Übertragung erfolgreich beendet!\r\n"
                             "Sie können das Bild innerhalb von 24 Stunden mit Ihrem Handy im WAP* "
                             "unter \r\n"
                             "http://wap.example/b/qwertzui.jpg\r\n"
                             "downloaden!\r\n\r\n"
                             "*Es entstehen WAP-Gebühren Ihres Dienstanbieters!\r\n\r\n"
                             "Möchten Sie die Adresse ausdrucken?"));
    // printedLines gives the same text as separate lines without the CRLFs, with an empty string
    // for the blank line, and leaves out the closing question.
    EXPECT_EQ(wap::printedLines(address),
              QStringList({QStringLiteral("Sie können das Bild innerhalb von 24 Stunden mit Ihrem "
                                          "Handy im WAP* unter "),
                           address, QStringLiteral("downloaden!"), QString(),
                           QStringLiteral("*Es entstehen WAP-Gebühren Ihres Dienstanbieters!")}));
}
