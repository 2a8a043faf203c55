/*
 * Tests the file dialog layer. CD_File keeps its dialog settings in static variables and converts
 * the bar-separated filter into a NUL-separated list. It hands a FileRequest to the chooser
 * installed with dialogs::setFileChooser and copies the FileAnswer back into FileName, FileTitle
 * and APIReturn, or raises RuntimeError. GCommonDialog takes the same path with arguments passed
 * by reference. The fixture resets every static, swaps in a chooser that records each request and
 * returns a scripted answer, and holds a TemporaryRegistry while each test runs.
 */
#include "CD_File.h"
#include "FileChooser.h"
#include "GCommonDialog.h"
#include "RuntimeError.h"
#include "Settings.h"
#include "TemporaryRegistry.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Expected texts write each NUL as the digit 0, so they cannot contain a real zero digit.
QString nul(const char *text) {
    return QString::fromUtf8(text).replace(u'0', QChar(0));
}

// The module's variables as they are at start-up, and a dialog answered by the test.
class FileDialogs : public ::testing::Test {
protected:
    // The statics keep their values across tests in one process, so each one is reset before every
    // test.
    void SetUp() override {
        CD_File::CancelError = false;
        CD_File::DialogTitle.clear();
        CD_File::FileName.clear();
        CD_File::FileTitle.clear();
        CD_File::Filter.clear();
        CD_File::FilterIndex = 0;
        CD_File::Flags = 0;
        CD_File::DefaultExt.clear();
        CD_File::InitDir.clear();
        CD_File::MaxFileSize = 0;
        // The chooser captures this, which is why TearDown installs an empty chooser before the
        // fixture goes away.
        dialogs::setFileChooser([this](const dialogs::FileRequest &request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { dialogs::setFileChooser({}); }

    // Marks the answer as accepted, with the chosen files and the zero-based filter index the
    // chooser reports.
    void chooses(const QStringList &files, int filterIndex = 0) {
        answer = {true, files, filterIndex};
    }

    // The error ShowSave raised, if any.
    std::optional<platform::RuntimeError> showSaveError() {
        try {
            CD_File::ShowSave();
        } catch (const platform::RuntimeError &e) {
            return e;
        }
        return std::nullopt;
    }

    TemporaryRegistry registry;
    dialogs::FileAnswer answer; // cancelled unless a test chooses
    std::vector<dialogs::FileRequest> requests;
};

} // namespace

TEST(CD_File, BuildApiFilterWritesNulsForBarsAndEndsInTwoNuls) {
    // Every bar becomes a NUL and spaces around it are kept. The result always ends in two NULs,
    // so an empty filter gives just those two. Trailing bars add no further NULs: "a|b|" and
    // "a|b||" give the same text.
    const std::pair<const char *, const char *> cases[] = {
        {"JPEG Bild | *.jpg", "JPEG Bild 0 *.jpg00"},
        {"", "00"},
        {"a|b||", "a0b00"},
        {"a|b|", "a0b00"},
        {"Alle|*.*|Bilder|*.bmp;*.gif", "Alle0*.*0Bilder0*.bmp;*.gif00"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CD_File::BuildApiFilter(QString::fromUtf8(text)), nul(expected)) << text;
}

TEST(CD_File, TrimAtNullCutsAtTheFirstNulOrJoinsAMultipleAnswer) {
    // A single path padded after its NUL comes back alone. A folder followed by names and two
    // final NULs comes back as folder and names joined by spaces. A leading NUL gives empty text.
    const std::pair<QString, QString> cases[] = {
        {nul("/home/anna/bild.jpg0      0"), "/home/anna/bild.jpg"},
        {nul("/home/anna0a.bmp0b.bmp00"), "/home/anna a.bmp b.bmp"},
        {nul("kein Ende"), "kein Ende"},
        {nul("0rest"), ""},
        {nul("00"), ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CD_File::TrimAtNull(text), expected) << text.toStdString();
}

TEST(CD_File, FiltersBecomeQtNameFiltersThatIgnoreCase) {
    // Each letter of a pattern becomes a bracket of its lower and upper case, so matching ignores
    // case. Patterns split at semicolons are joined by spaces inside parentheses after the
    // description, and empty patterns are dropped. The description keeps its own spaces, which
    // gives the double space here.
    EXPECT_EQ(dialogs::qtNameFilter(QStringLiteral("JPEG Bild "), QStringLiteral(" *.jpg")),
              QStringLiteral("JPEG Bild  (*.[jJ][pP][gG])"));
    EXPECT_EQ(dialogs::qtNameFilters(CD_File::BuildApiFilter(
                  QStringLiteral("Bilder (*.BMP;*.GIF)|*.BMP;*.GIF|Alle|*.*|Ohne Muster"))),
              QStringList({QStringLiteral("Bilder (*.BMP;*.GIF) (*.[bB][mM][pP] *.[gG][iI][fF])"),
                           QStringLiteral("Alle (*.*)"), QStringLiteral("Ohne Muster ()")}));
    // The list ends at an empty description, as the Windows dialog reads it.
    EXPECT_EQ(dialogs::qtNameFilters(nul("a0*.a00b0*.b00")), QStringList{"a (*.[aA])"});
    // Two NULs alone end the list at once, so no filter is produced.
    EXPECT_EQ(dialogs::qtNameFilters(nul("00")), QStringList());
    EXPECT_EQ(dialogs::qtNameFilter(QStringLiteral("x"), QStringLiteral("bild[0-9].Ä;;")),
              QStringLiteral("x ([bB][iI][lL][dD][0-9].[äÄ])"));
}

TEST(GCommonDialog, FlagsCombineTheSwitchesAndDropHookAndTemplate) {
    struct Case {
        bool mustExist, multi, readOnly, hideReadOnly;
        std::uint32_t flags, expected;
    };
    // mustExist adds 0x1000, multi 0x200, readOnly 0x1 and hideReadOnly 0x4. These are ORed into
    // the caller's flags after bits 0x60 are cleared, so 0x1062 with mustExist gives 0x1002.
    const Case cases[] = {
        {true, false, false, false, 0, 0x1000},
        {false, true, false, false, 0, 0x200},
        {false, false, true, false, 0, 0x1},
        {false, false, false, true, 0, 0x4},
        {true, true, true, true, 0, 0x1205},
        {false, false, false, false, 0x60, 0},
        {true, false, false, false, 0x1062, 0x1002},
        {false, false, false, false, 0xFFFFFFFF, 0xFFFFFF9F},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            GCommonDialog::openFlags(c.mustExist, c.multi, c.readOnly, c.hideReadOnly, c.flags),
            c.expected)
            << std::hex << c.expected;
    // Unlike BuildApiFilter, apiFilter also splits at a colon and keeps the empty field of a
    // doubled bar, so "a|b||" ends in four NULs.
    EXPECT_EQ(GCommonDialog::apiFilter(QStringLiteral("a:b|c")), nul("a0b0c00"));
    EXPECT_EQ(GCommonDialog::apiFilter(QStringLiteral("a|b||")), nul("a0b0000"));
}

TEST_F(FileDialogs, ACancelledSaveRaises32755AndKeepsTheFileName) {
    CD_File::CancelError = true;
    CD_File::FileName = QStringLiteral("*.jpg");
    CD_File::DialogTitle = QStringLiteral("Bild speichern");
    CD_File::Filter = QStringLiteral("JPEG Bild | *.jpg");
    // With CancelError set, a cancel raises 32755, leaves FileName as it was and sets APIReturn to
    // 0.
    const auto error = showSaveError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Number, 32755);
    EXPECT_EQ(error->Description, QStringLiteral("Cancel was selected."));
    EXPECT_EQ(CD_File::FileName, QStringLiteral("*.jpg"));
    EXPECT_EQ(CD_File::APIReturn, 0u);

    // The request shows what CD_File passes on: Save mode, DialogTitle, FileName as the initial
    // name and the converted filter. It also carries no flags, no default suffix and no owner.
    ASSERT_EQ(requests.size(), 1u);
    const dialogs::FileRequest &r = requests[0];
    EXPECT_EQ(r.mode, dialogs::FileDialogMode::Save);
    EXPECT_EQ(r.title, QStringLiteral("Bild speichern"));
    EXPECT_EQ(r.fileName, QStringLiteral("*.jpg"));
    EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("JPEG Bild  (*.[jJ][pP][gG])")});
    EXPECT_EQ(r.flags, 0u) << "no overwrite prompt, no path check";
    EXPECT_TRUE(r.defaultSuffix.isEmpty());
    EXPECT_EQ(r.owner, nullptr);

    CD_File::CancelError = false;
    EXPECT_FALSE(showSaveError()) << "without CancelError a cancel is quiet";
    EXPECT_EQ(CD_File::FileName, QStringLiteral("*.jpg"));
}

TEST_F(FileDialogs, AChosenFileLandsInFileNameAndFileTitle) {
    CD_File::FileName = QStringLiteral("*.jpg");
    chooses({QStringLiteral("/tmp/Ferien/strand.jpg")});
    EXPECT_FALSE(showSaveError());
    // An accepted answer sets APIReturn to 1, and FileTitle is the part of the path after the last
    // slash.
    EXPECT_EQ(CD_File::APIReturn, 1u);
    EXPECT_EQ(CD_File::FileName, QStringLiteral("/tmp/Ferien/strand.jpg"));
    EXPECT_EQ(CD_File::FileTitle, QStringLiteral("strand.jpg"));

    chooses({QStringLiteral("/tmp/a.bmp"), QStringLiteral("/tmp/b.bmp")});
    // Mode 1 opens an Open dialog. Several chosen files come back in FileName as the folder
    // followed by the names, joined by spaces.
    CD_File::ShowFileDialog(1);
    EXPECT_EQ(requests.back().mode, dialogs::FileDialogMode::Open);
    EXPECT_EQ(CD_File::FileName, QStringLiteral("/tmp a.bmp b.bmp"));

    const auto shown = requests.size();
    CD_File::ShowFileDialog(3);
    EXPECT_EQ(requests.size(), shown) << "an unknown mode shows nothing";
}

// MaxFileSize 0 means no limit. With 128, a 127-character name is still shown and a 127-character
// path is taken. A 128-character path raises 32756, sets ExtendedError to 0x3003 and keeps the
// previous FileName.
TEST_F(FileDialogs, APathLongerThanTheCallersBufferRaises32756) {
    const QString path = QStringLiteral("/tmp/") + QString(300, u'x') + QStringLiteral(".jpg");
    CD_File::FileName = QStringLiteral("*.jpg");
    chooses({path});
    EXPECT_FALSE(showSaveError()) << "by default any path is taken";
    EXPECT_EQ(CD_File::FileName, path);

    CD_File::FileName = QString(127, u'n');
    CD_File::MaxFileSize = 128;
    const QString fits = QStringLiteral("/tmp/") + QString(122, u'y'); // 127 characters
    chooses({fits});
    EXPECT_FALSE(showSaveError());
    EXPECT_EQ(requests.back().fileName, QString(127, u'n')) << "a 127-character name is shown";
    EXPECT_EQ(CD_File::FileName, fits);

    chooses({fits + u'z'});
    const auto error = showSaveError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Number, 32756);
    EXPECT_EQ(error->Description, QStringLiteral("Buffer to small"));
    EXPECT_EQ(CD_File::ExtendedError, 0x3003u);
    EXPECT_EQ(CD_File::FileName, fits);
}

TEST_F(FileDialogs, TheOpenDialogAnswersThroughItsArguments) {
    // The colon makes "Text:*.txt" a separate filter, so the request carries two name filters.
    QString name, title = QStringLiteral("alt"),
                  filter = QStringLiteral("Bilder|*.BMP;*.GIF|Text:*.txt");
    bool readOnly = true;
    std::int32_t filterIndex = 2;
    std::uint32_t flags = 0x20;
    chooses({QStringLiteral("/tmp/notiz.txt")}, 1);
    GCommonDialog dialog;
    EXPECT_TRUE(dialog.VBGetOpenFileName(name, title, true, false, readOnly, false, filter,
                                         filterIndex, QString(), QString(), QStringLiteral("BMP"),
                                         nullptr, flags));
    // A chosen file fills name and title. The filter argument is replaced by the chosen pair,
    // description NUL pattern. filterIndex is one-based in the call and zero-based in the request:
    // 2 goes out as 1 and comes back as 2. Flags 0x20 lose bit 0x20 and gain 0x1000 for mustExist
    // and 0x1 for readOnly, giving 0x1001.
    EXPECT_EQ(name, QStringLiteral("/tmp/notiz.txt"));
    EXPECT_EQ(title, QStringLiteral("notiz.txt"));
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(filter, QStringLiteral("Text") + QChar(0) + QStringLiteral("*.txt"));
    EXPECT_EQ(flags, 0x1001u);
    EXPECT_TRUE(readOnly);
    const dialogs::FileRequest &r = requests.back();
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.nameFilters.size(), 2);
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("BMP"));
    EXPECT_EQ(r.flags, 0x1001u);

    // A cancel returns false and clears name, title, filter and flags, and sets filterIndex to -1.
    answer = {};
    EXPECT_FALSE(dialog.VBGetOpenFileName(name, title, true, false, readOnly, false, filter,
                                          filterIndex, QString(), QString(), QString(), nullptr,
                                          flags));
    EXPECT_EQ(name, QString());
    EXPECT_EQ(title, QString());
    EXPECT_EQ(filter, QString());
    EXPECT_EQ(filterIndex, -1);
    EXPECT_EQ(flags, 0u);
}

// The dialog starts in the current directory until a folder is remembered. Choosing a file without
// saving it remembers nothing. rememberFolderOf stores the folder in the settings, and later
// dialogs open there. InitDir overrides the remembered folder, and a remembered folder that no
// longer exists falls back to the current directory.
TEST_F(FileDialogs, TheDialogOpensWhereTheLastFileWasSavedOrLoaded) {
    QTemporaryDir other;
    const QString start = QDir::currentPath();
    CD_File::FileName = QStringLiteral("*.jpg");
    CD_File::ShowSave();
    EXPECT_EQ(requests.back().folder, start) << "nothing remembered yet";

    chooses({other.path() + QStringLiteral("/bild.jpg")});
    CD_File::ShowSave();
    answer = {};
    CD_File::ShowSave();
    EXPECT_EQ(requests.back().folder, start) << "chosen, but not yet saved";

    dialogs::rememberFolderOf(other.path() + QStringLiteral("/bild.jpg"));
    CD_File::ShowSave();
    EXPECT_EQ(requests.back().folder, other.path());
    EXPECT_EQ(settings::readLastFolder(), other.path());

    CD_File::InitDir = QStringLiteral("/usr");
    CD_File::ShowSave();
    EXPECT_EQ(requests.back().folder, QStringLiteral("/usr")) << "a given folder wins";

    CD_File::InitDir.clear();
    settings::writeLastFolder(other.path() + QStringLiteral("/weg"));
    CD_File::ShowSave();
    EXPECT_EQ(requests.back().folder, start) << "a folder that is gone is not used";

    // A path under /proc, /sys or /dev never replaces the remembered folder. Even when it is
    // written into the settings directly, the dialog falls back to the current directory instead
    // of opening it.
    for (const char *system : {"/proc/kmsg", "/sys/kernel/x", "/dev/null", "/proc/1/fd/0"}) {
        dialogs::rememberFolderOf(other.path() + QStringLiteral("/bild.jpg"));
        dialogs::rememberFolderOf(QString::fromLatin1(system));
        EXPECT_EQ(settings::readLastFolder(), other.path()) << system;
        settings::writeLastFolder(QFileInfo(QString::fromLatin1(system)).path());
        CD_File::ShowSave();
        EXPECT_EQ(requests.back().folder, start) << system << " is never opened";
    }
}
