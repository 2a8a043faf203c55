/*
 * Tests how phone profile files are read. The bytes are decoded as UTF-8, or else as Windows-1252.
 * The text is split into its non-blank lines, and the last word of each line is parsed into a
 * capture width and height. It also checks how the profile file is found: the user's own copy
 * comes before the one shipped with the program. A TemporaryRegistry gives the candidates a folder
 * of their own to be compared against.
 */
#include "PhoneProfiles.h"
#include "ProgramFiles.h"
#include "TemporaryRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using profiles::ProfileSize;

namespace {

// One table row: a profile entry and the width and height expected from it, with nullopt where
// nothing may be parsed.
struct SizeCase {
    const char *entry;
    std::optional<int> width;
    std::optional<int> height;
};

} // namespace

TEST(PhoneProfiles, SizeIsTakenFromTheTextAfterTheLastBlank) {
    // The rows mark the limits. 1*250 keeps both numbers, while 100*300 keeps only its width, so
    // the largest height lies between 250 and 300. 320*240 loses both, so a refused width leaves
    // no height either. 0, negative numbers and 70000 are refused.
    const SizeCase cases[] = {
        {"Modell A 128*160 px", 128, 160},
        {"Modell A 128 px*160 px", 128, 160},
        {"Modell A 176*208", 176, 208},
        {"Modell A 176*208 px", 176, 208},
        {"  Modell A 176*208 px  ", 176, 208},
        {"176*208", 176, 208},
        {"Modell A 1*250", 1, 250},
        // The blanks around "*" leave "208" alone: a width, then no height.
        {"Modell A 176 * 208 px", 208, std::nullopt},
        {"Modell A 100*300", 100, std::nullopt},
        {"Modell A 320*240", std::nullopt, std::nullopt},
        {"Modell A 0*100", std::nullopt, std::nullopt},
        {"Modell A 70000*100", std::nullopt, std::nullopt},
        {"Modell A -5*100", std::nullopt, std::nullopt},
        {"Modell A", std::nullopt, std::nullopt},
        {"Modell A x*100", std::nullopt, std::nullopt},
        {"Modell A 128*", 128, std::nullopt},
        // " px" is removed case-sensitively: "PX" stays as the last word.
        {"Modell A 128*160 PX", std::nullopt, std::nullopt},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.entry);
        const ProfileSize size = profiles::parseProfileSize(QString::fromUtf8(c.entry));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // complete() must be true exactly when both parts were parsed, so a half size such as
        // "128*" never counts as complete.
        EXPECT_EQ(size.complete(), c.width && c.height);
    }
}

TEST(PhoneProfiles, BlankLinesAreSkippedAndOthersKeptAsRead) {
    // The line ends mix CRLF, LF and a lone CR. Lines of only whitespace disappear, but " B 3*4 "
    // keeps its blanks; trimming is left to the size parser.
    const QString text = QStringLiteral("A 1*2\r\n\r\n   \r\n\t\r B 3*4 \n\nC 5*6\r\nD 7*8");
    EXPECT_EQ(profiles::profileLines(text),
              (QStringList{QStringLiteral("A 1*2"), QStringLiteral(" B 3*4 "),
                           QStringLiteral("C 5*6"), QStringLiteral("D 7*8")}));
    EXPECT_TRUE(profiles::profileLines(QStringLiteral(" \r\n\r\n")).isEmpty());
}

TEST(PhoneProfiles, TextIsUtf8OrElseWindows1252) {
    // A valid UTF-8 byte sequence is decoded as UTF-8. The second call's bytes are not valid
    // UTF-8, so the whole text is decoded as Windows-1252.
    EXPECT_EQ(profiles::decodeProfileText("H\xc3\xb6he \xe2\x82\xac"), QStringLiteral("Höhe €"));
    // The same letters in Windows-1252, including one of its 0x80…0x9F characters.
    EXPECT_EQ(profiles::decodeProfileText("H\xf6he \x80 Caf\xe9 \x9c"),
              QStringLiteral("Höhe € Café œ"));
}

TEST(PhoneProfiles, AWindows1252FileKeepsItsAccentedNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Handy.def"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are written raw, not through QString, so the file holds Windows-1252 text. The
    // blank CRLF line between the two entries must not show up in the result.
    file.write("T\xe9l\xe9phone 128*160 px\r\n\r\nGr\xfc\xdf 176*208\r\n");
    file.close();
    EXPECT_EQ(profiles::readProfileFile(path), (QStringList{QStringLiteral("Téléphone 128*160 px"),
                                                            QStringLiteral("Grüß 176*208")}));
}

TEST(PhoneProfiles, AMissingFileGivesNoProfiles) {
    QTemporaryDir dir;
    // A missing file, a folder and an empty path all give nullopt.
    EXPECT_EQ(profiles::readProfileFile(dir.filePath(QStringLiteral("Handy.def"))), std::nullopt);
    EXPECT_EQ(profiles::readProfileFile(dir.path()), std::nullopt); // a folder
    EXPECT_EQ(profiles::readProfileFile(QString()), std::nullopt);
}

TEST(PhoneProfiles, TheExampleFileShippedWithTheProgramGivesCompleteSizes) {
    // value_or turns a missing file into an empty list, so the ASSERT below fails cleanly instead
    // of the test reading an absent value.
    const QStringList lines =
        profiles::readProfileFile(QStringLiteral(QUILMA_SOURCE_DIR "/data/Handy.def"))
            .value_or(QStringList());
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_TRUE(profiles::parseProfileSize(line).complete()) << line.toStdString();
}

TEST(PhoneProfiles, TheUsersOwnFileComesBeforeTheShippedOne) {
    TemporaryRegistry store;
    const QStringList candidates = platform::programFileCandidates(QStringLiteral("Handy.def"));
    // There are exactly two candidates: first the user file under the temporary store's folder,
    // then a shipped copy in a quilma folder outside that store.
    ASSERT_EQ(candidates.size(), 2); // no application object here: no program folder
    EXPECT_EQ(candidates[0], store.folder() + QStringLiteral("/user/Handy.def"));
    EXPECT_TRUE(candidates[1].endsWith(QStringLiteral("/quilma/Handy.def")));
    EXPECT_FALSE(candidates[1].startsWith(store.folder()));

    // profileFilePath picks the user candidate only once that file exists; before putFile it must
    // resolve to something else.
    EXPECT_NE(profiles::profileFilePath(), candidates[0]);
    putFile(candidates[0], "Eigenes 100*100\n");
    EXPECT_EQ(profiles::profileFilePath(), candidates[0]);
}
