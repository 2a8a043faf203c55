// Every file the program reads, replaced by what blocks a reader (a FIFO, a regular file
// on a hung mount), and every file it writes on a full disk: nothing may hang, the user
// must be told why, and no file may be lost.
#include "../../common/FaultyFiles.h"
#include "AtomicFile.h"
#include "JpegFile.h"
#include "PhoneProfiles.h"
#include "PictureFile.h"
#include "Registry.h"
#include "RegularFile.h"
#include "RuntimeError.h"
#include "StoreProblems.h"
#include "TemporaryRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace registry = platform::registry;
using namespace std::chrono_literals;

namespace {

// Returns the Description of the RuntimeError that LoadPicture throws, or an empty string when
// loading succeeds.
QString pictureError(const QString &path) {
    try {
        imaging::LoadPicture(path);
    } catch (const platform::RuntimeError &error) {
        return error.Description;
    }
    return {};
}

} // namespace

TEST(FaultyFiles, OnlyRegularFilesAreOpenedAndNoneBlocksTheOpening) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    putFile(dir.filePath(QStringLiteral("datei")), "Inhalt");
    // Each path with the error readRegularFile must report. Only the ordinary file gets 0; FIFOs
    // and devices get NotRegularFile instead of being read.
    const struct {
        QString path;
        int error;
    } cases[] = {
        {fifo, platform::NotRegularFile},
        {QStringLiteral("/dev/zero"), platform::NotRegularFile},
        {dir.path(), EISDIR},
        {dir.filePath(QStringLiteral("fehlt")), ENOENT},
        {dir.filePath(QStringLiteral("datei")), 0},
    };
    for (const auto &c : cases) {
        // 100 bytes is the size limit, above the six bytes of "Inhalt".
        const platform::FileContent content = platform::readRegularFile(c.path, 100);
        EXPECT_EQ(content.error, c.error) << c.path.toStdString();
        // None of these may block the reader, so none may be reported as stalled.
        EXPECT_FALSE(content.stalled);
    }
    EXPECT_EQ(platform::readRegularFile(dir.filePath(QStringLiteral("datei")), 100).bytes,
              "Inhalt");
    // A limit of 5 against the 6-byte file must set tooLarge, and the message must name the limit.
    const platform::FileContent large =
        platform::readRegularFile(dir.filePath(QStringLiteral("datei")), 5);
    EXPECT_TRUE(large.tooLarge);
    EXPECT_EQ(platform::fileContentProblem(large, 5), QStringLiteral("größer als 5 Bytes"));
    EXPECT_EQ(platform::fileContentProblem(platform::readRegularFile(fifo, 5), 5),
              QStringLiteral("keine gewöhnliche Datei"));
}

TEST(FaultyFiles, AFileWhoseReadNeverAnswersIsGivenUp) {
    QTemporaryDir dir;
    // When the hanging mount cannot be set up here, the test is skipped rather than failed.
    HangingMount mount(dir.filePath(QStringLiteral("haengt")));
    if (!mount.ok())
        GTEST_SKIP() << mount.why().toStdString();
    // 300 ms bounds the read. The file never answers, so the read must give up and report stalled.
    const platform::FileContent content =
        platform::readRegularFile(mount.file(QStringLiteral("a")), 1 << 20, 300ms);
    EXPECT_TRUE(content.stalled);
    EXPECT_EQ(platform::fileContentProblem(content, 1 << 20),
              QStringLiteral("sie antwortet nicht; das Lesen wurde abgebrochen"));
}

TEST(FaultyFiles, APictureThatBlocksIsRefusedWithAMessage) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("bild.bmp"));
    ASSERT_TRUE(makeFifo(fifo));
    // A FIFO gets the plain message. The hanging file below gets the reason appended in
    // parentheses.
    EXPECT_EQ(pictureError(fifo),
              QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(fifo));

    HangingMount mount(dir.filePath(QStringLiteral("haengt")));
    if (!mount.ok())
        GTEST_SKIP() << mount.why().toStdString();
    const QString hanging = mount.file(QStringLiteral("bild.png"));
    EXPECT_EQ(pictureError(hanging),
              QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (sie antwortet nicht; "
                             "das Lesen wurde abgebrochen).")
                  .arg(hanging));
}

TEST(FaultyFiles, APhoneProfileFileThatBlocksOrHoldsEndlessLinesIsToldAndBounded) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Handy.def"));
    ASSERT_TRUE(makeFifo(fifo));
    QString problem;
    // A FIFO gives no profiles, and a message that names the file.
    EXPECT_FALSE(profiles::readProfileFile(fifo, &problem));
    EXPECT_EQ(problem, QStringLiteral("Die Datei „%1“ lässt sich nicht lesen (keine gewöhnliche "
                                      "Datei); es steht nur die eigene Größe zur Wahl.")
                           .arg(fifo));

    const QString missing = dir.filePath(QStringLiteral("fehlt.def"));
    problem.clear();
    // A missing file also gives no profiles, but no message.
    EXPECT_FALSE(profiles::readProfileFile(missing, &problem));
    EXPECT_EQ(problem, QString()) << "a missing file is no fault";

    const QString longLines = dir.filePath(QStringLiteral("lang.def"));
    // The middle line is one character over MaxProfileLine. It is skipped and counted, and the
    // lines around it still come through.
    putFile(longLines, "Modell A 128*160\n" + QByteArray(profiles::MaxProfileLine + 1, 'x') +
                           "\nModell B 176*208\n");
    problem.clear();
    EXPECT_EQ(
        profiles::readProfileFile(longLines, &problem),
        QStringList({QStringLiteral("Modell A 128*160"), QStringLiteral("Modell B 176*208")}));
    EXPECT_EQ(problem, QStringLiteral("Die Datei „%1“ enthält 1 Zeilen mit mehr als 1024 Zeichen; "
                                      "sie wurden übergangen.")
                           .arg(longLines));

    HangingMount mount(dir.filePath(QStringLiteral("haengt")));
    if (!mount.ok())
        GTEST_SKIP() << mount.why().toStdString();
    problem.clear();
    // A hanging profile file is given up, and the message must say that it does not answer.
    EXPECT_FALSE(profiles::readProfileFile(mount.file(QStringLiteral("Handy.def")), &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("sie antwortet nicht"))) << problem.toStdString();
}

TEST(FaultyFiles, AFifoInPlaceOfTheSettingsGivesTheDefaultsAndIsToldOnce) {
    TemporaryRegistry store;
    QDir().mkpath(QFileInfo(store.userFile()).path());
    // The user store file itself becomes a FIFO, so every load of it has to avoid blocking.
    ASSERT_TRUE(makeFifo(store.userFile()));
    QStringList told;
    // The listener is process-wide; filtering on this file's path keeps out messages meant for
    // other paths.
    platform::setStoreProblemListener([&told, &store](const QString &message) {
        if (message.contains(store.userFile())) // not what earlier tests left waiting
            told << message;
    });

    // Keeps the store's stderr output out of the test log; the captured text is dropped.
    testing::internal::CaptureStderr();
    registry::HKEY key = 0;
    // An unreadable store reads as defaults, so the key is simply not found.
    EXPECT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, QStringLiteral("Quilma"), &key),
              registry::Status::NotFound);
    // Both writes fail with ReadFault. Together with the open above they make three attempts, yet
    // only two messages may be told, so a repeat is not told again.
    EXPECT_EQ(putValue(QStringLiteral("Quilma"), QStringLiteral("Breite"), registry::REG_SZ, "1"),
              registry::Status::ReadFault);
    EXPECT_EQ(putValue(QStringLiteral("Quilma"), QStringLiteral("Breite"), registry::REG_SZ, "1"),
              registry::Status::ReadFault);
    testing::internal::GetCapturedStderr();
    platform::setStoreProblemListener({});

    // One message for the unreadable file and one for the refused write.
    ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("Die Einstellungsdatei „%1“ lässt sich nicht lesen (keine "
                                      "gewöhnliche Datei); es gelten die Vorgaben.")
                           .arg(store.userFile()));
    EXPECT_TRUE(told[1].contains(QStringLiteral("lässt sich nicht schreiben")));
    // The FIFO must still be in place: the failed writes may not have replaced it with a regular
    // file.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(store.userFile()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
}

TEST(FaultyFiles, ValuesThatWouldWriteAnEndlessLineAreRefused) {
    TemporaryRegistry store;
    // One byte over MaxValueSize, or one character over MaxValueName, is refused as
    // InvalidParameter. Exactly MaxValueSize still succeeds, so the limits are inclusive.
    EXPECT_EQ(putValue(QStringLiteral("Quilma"), QStringLiteral("Gross"), registry::REG_BINARY,
                       QByteArray(registry::MaxValueSize + 1, 'a')),
              registry::Status::InvalidParameter);
    EXPECT_EQ(putValue(QStringLiteral("Quilma"), QString(registry::MaxValueName + 1, u'n'),
                       registry::REG_SZ, "1"),
              registry::Status::InvalidParameter);
    EXPECT_EQ(putValue(QStringLiteral("Quilma"), QStringLiteral("Gross"), registry::REG_SZ,
                       QByteArray(registry::MaxValueSize, 'a')),
              registry::Status::Success);
}

// Each file the program writes, on a disk that is full: the old file stays whole, no
// stray file is left, and the message says that the disk is full.
TEST(FaultyFiles, AFullDiskKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    const QByteArray old = "altes Bild";
    // Starts with bild.jpg holding old, so the comparison below would show a lost or cut-short
    // file.
    FullFileSystem disk(dir.filePath(QStringLiteral("voll")), QStringLiteral("bild.jpg"), old);
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString target = disk.file(QStringLiteral("bild.jpg"));
    QString error;
    // At quality 90 the write must fail, with a message naming the target and the full disk.
    EXPECT_FALSE(platform::writeJpegFile(platform::constViewOf(picture), target, 90, &error));
    EXPECT_EQ(error, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: kein Platz "
                                    "mehr auf dem Datenträger")
                         .arg(target));
    EXPECT_EQ(fileBytes(target), old);
    // Only bild.jpg may remain, so the write must leave no temporary file behind.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files),
              QStringList({QStringLiteral("bild.jpg")}));
}

TEST(FaultyFiles, AFullDiskLeavesTheSettingsAsTheyWereAndIsTold) {
    TemporaryRegistry store;
    const QString folder = QFileInfo(store.userFile()).path();
    QDir().mkpath(folder);
    // Writes the store once before the disk fills, so there are bytes to compare against.
    ASSERT_EQ(putValue(QStringLiteral("Quilma"), QStringLiteral("Breite"), registry::REG_SZ, "1"),
              registry::Status::Success);
    const QByteArray before = fileBytes(store.userFile());
    // The store's own folder becomes the full disk, holding registry.reg with the contents just
    // written.
    FullFileSystem disk(folder, QStringLiteral("registry.reg"), before);
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    QStringList told;
    platform::setStoreProblemListener([&told, &store](const QString &message) {
        if (message.contains(store.userFile())) // not what earlier tests left waiting
            told << message;
    });
    testing::internal::CaptureStderr();
    // 8000 bytes needs more room than the old file took, so the rewrite cannot fit.
    EXPECT_NE(putValue(QStringLiteral("Quilma"), QStringLiteral("Breite"), registry::REG_SZ,
                       QByteArray(8000, '2')),
              registry::Status::Success);
    testing::internal::GetCapturedStderr();
    platform::setStoreProblemListener({});
    // The failed write must leave the file byte for byte as before, and must be told exactly once.
    EXPECT_EQ(fileBytes(store.userFile()), before);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("kein Platz mehr auf dem Datenträger")))
        << told[0].toStdString();
}
