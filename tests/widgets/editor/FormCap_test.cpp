/*
 * Tests the capture editor FormCap through its widgets: mouse events are sent straight to the picS
 * surface and its image is read back, menu actions are triggered, and the timer handlers are
 * called by hand. The Editor fixture gives each test a temporary configuration home and fresh snap
 * colour and pen globals. It routes message boxes into m_messages and answers the colour dialog
 * from m_colourToChoose, so no dialog blocks. Save tests install a file-chooser answer with
 * answerSaveDialog before they trigger the save. TearDown removes both handlers, so no later test
 * meets a lambda that captured this fixture.
 */
#include "../../common/MenuTable.h"
#include "../../common/UnwritableFolder.h"
#include "../NotificationBus.h"
#include "../TemporaryConfigHome.h"
#include "CD_File.h"
#include "FileChooser.h"
#include "FormCap.h"
#include "MessageBox.h"
#include "PictureBox.h"
#include "PrintQString.h"
#include "SaveName.h"
#include "Shell.h"
#include "snap.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr QRgb Black = 0xFF000000, Red = 0xFFFF0000, Blue = 0xFF0000FF;

// A grey-and-white test picture of 40 × 30 with one red pixel at 30, 20.
QImage capture() {
    // (x + y) % 2 alternates grey and white like a chessboard; pixel 30,20 would be white and is
    // overwritten with red for the pipette and JPEG tests.
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(200, 200, 200) : qRgb(255, 255, 255));
    image.setPixel(30, 20, Red);
    return image;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    // An unopenable file yields an empty array, so a comparison fails instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Editor : public ::testing::Test {
protected:
    // The snap values are globals shared by every test, so each SetUp resets them before the
    // editor is built.
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        snap::ColorL = 0x000000;
        snap::ColorR = 0xFFFFFF;
        snap::DrawColor = 0x000000;
        snap::PenWidth = 1.0;
        CD_File::CancelError = true;
        // Every message box is recorded and answered with OK; tests that expect silence check that
        // m_messages is empty.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            m_messages << r.text;
            return int(platform::vbOK);
        });
        m_editor = std::make_unique<FormCap>();
        // An empty m_colourToChoose stands for a cancelled colour dialog.
        m_editor->setColourChooser([this](const QColor &) { return m_colourToChoose; });
        setPicture(capture());
        m_editor->show();
    }
    void TearDown() override {
        platform::setMessageBoxHandler({});
        dialogs::setFileChooser({});
    }

    void setPicture(const QImage &picture) {
        // Same order as the scaled fixture: kadO is shown before the picture is handed over.
        m_editor->kadO->show();
        m_editor->showCapture(picture);
    }

    // Mouse events as the surface gets them: the button that changed and those held.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        // The position is in picS's own coordinates, and the global one is derived from it, so the
        // event stays consistent however the window is placed.
        QMouseEvent event(type, at, m_editor->picS->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_editor->picS, &event);
    }
    // The press reports the button as held; the release reports nothing held, as a real click
    // does.
    void click(Qt::MouseButton button, QPoint at) {
        mouse(QEvent::MouseButtonPress, button, button, at);
        mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, at);
    }
    // Reads image coordinates, which match the clicked widget coordinates only at a device pixel
    // ratio of 1.
    QRgb pixel(int x, int y) const { return m_editor->picS->image().pixel(x, y); }
    QRgb swatch() const { return m_editor->picColorL->backColor().rgb(); }
    QRgb background() const { return m_editor->picS->backColor().rgb(); }

    // Answers the save dialog with the path, or cancels it for an empty one.
    void answerSaveDialog(const QString &path,
                          const QString &title = QStringLiteral("Bild speichern"),
                          const QString &pattern = QStringLiteral("*.jpg")) {
        // Captures by value, because the lambda is called later from inside the save; each call
        // also checks the dialog's title and filter pattern.
        dialogs::setFileChooser([=](const dialogs::FileRequest &request) {
            EXPECT_EQ(request.title, title);
            EXPECT_EQ(request.fileName, pattern);
            dialogs::FileAnswer answer;
            // An empty path answers as Cancel, with no file list.
            answer.accepted = !path.isEmpty();
            if (answer.accepted)
                answer.files = QStringList{path};
            return answer;
        });
    }

    TemporaryConfigHome m_config;
    std::unique_ptr<FormCap> m_editor;
    std::optional<QColor> m_colourToChoose;
    QStringList m_messages;
};

} // namespace

// The first check expects the pen before any click (cases[3] is the pen row); the loop ends on
// index 0, so the pen is selected again at the end.
TEST_F(Editor, ToolButtonsChooseTheirToolByIndex) {
    using Flags = std::array<bool, 4>; // pen, pipette, fill, eraser
    const std::pair<int, Flags> cases[] = {
        {10, {false, true, false, false}},
        {12, {false, false, true, false}},
        {15, {false, false, false, true}},
        {0, {true, false, false, false}},
    };
    const modDraw::ToolFlags &t = m_editor->tools;
    EXPECT_EQ((Flags{t.ToolPen, t.ToolPipette, t.ToolFill, t.ToolEraser}), (cases[3].second));
    for (const auto &[index, flags] : cases) {
        QTest::mouseClick(m_editor->cmdTool.at(index), Qt::LeftButton);
        EXPECT_EQ((Flags{t.ToolPen, t.ToolPipette, t.ToolFill, t.ToolEraser}), flags) << index;
    }
    EXPECT_EQ(m_editor->cmdTool.at(0)->toolTip(), QStringLiteral("Stift"));
    EXPECT_EQ(m_editor->cmdTool.at(10)->toolTip(), QStringLiteral("Farbe auswählen"));
    EXPECT_EQ(m_editor->cmdTool.at(12)->toolTip(), QStringLiteral("Farbfüller"));
    EXPECT_EQ(m_editor->cmdTool.at(15)->toolTip(), QStringLiteral("Radierer"));
}

// Choosing Red changes the swatch and snap::ColorL at once; the right click that follows still
// paints black, because painting uses the colour taken at the last left press.
TEST_F(Editor, PenColourIsRenewedOnlyByALeftPress) {
    // A colour chosen in the dialog shows at once but paints only after a left press.
    m_colourToChoose = QColor(Red);
    QTest::mouseClick(m_editor->picColorL, Qt::LeftButton);
    EXPECT_EQ(swatch(), Red);
    EXPECT_EQ(snap::ColorL, 0x0000FFu);

    click(Qt::RightButton, {2, 2});
    EXPECT_EQ(pixel(2, 2), Black) << "right press before any left press paints black";
    click(Qt::LeftButton, {4, 2});
    EXPECT_EQ(pixel(4, 2), Red);
    // Blue is chosen but no left press follows, so the right click still paints the Red taken at
    // 4,2.
    m_colourToChoose = QColor(Blue);
    QTest::mouseClick(m_editor->picColorL, Qt::LeftButton);
    click(Qt::RightButton, {6, 2});
    EXPECT_EQ(pixel(6, 2), Red) << "the colour of the last left press";

    // A cancelled dialog keeps the colour last chosen in it.
    m_colourToChoose.reset();
    QTest::mouseClick(m_editor->picColorL, Qt::LeftButton);
    EXPECT_EQ(swatch(), Blue);
}

// Index 10 is the pipette; a right click on the red pixel at 30,20 changes the swatch and ColorR
// but not ColorL, so the pen stroke after it stays black.
TEST_F(Editor, RightButtonPipetteShowsTheColourButTheNextStrokeKeepsColorL) {
    m_editor->cmdTool_Click(10);
    click(Qt::RightButton, {30, 20});
    EXPECT_EQ(swatch(), Red);
    EXPECT_EQ(snap::ColorR, 0x0000FFu);
    EXPECT_EQ(snap::ColorL, 0x000000u);
    m_editor->cmdTool_Click(0);
    click(Qt::LeftButton, {10, 10});
    EXPECT_EQ(pixel(10, 10), Black);

    // A left click with the pipette is what renews ColorL.
    m_editor->cmdTool_Click(10);
    click(Qt::LeftButton, {30, 20});
    EXPECT_EQ(snap::ColorL, 0x0000FFu);
}

// Width 3 centred on 10,10 covers 9 to 11 on each axis, which is QRect(9, 9, 3, 3); the move to
// 20,10 and the release there must add nothing.
TEST_F(Editor, PenLeavesOneDotOfItsWidthPerPressAndNothingWhileDragging) {
    m_editor->Slider2->setValue(3);
    EXPECT_EQ(m_editor->picS->drawWidth, 3);
    const QImage before = m_editor->picS->image();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {20, 10});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {20, 10});
    int changed = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(QRect(9, 9, 3, 3).contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(m_editor->picS->cursor().shape(), Qt::CrossCursor);
}

// Index 15 is the eraser; each move erases only at the point it reports, so 10,5, lying between
// 5,5 and 15,5, keeps its colour.
TEST_F(Editor, EraserDragsWithEitherButtonButNotWithBoth) {
    m_editor->cmdTool_Click(15);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // A fresh capture for each button, so the right-button run cannot pass because of the
        // left-button run's erasing.
        setPicture(capture());
        mouse(QEvent::MouseButtonPress, button, button, {5, 5});
        mouse(QEvent::MouseMove, Qt::NoButton, button, {15, 5});
        mouse(QEvent::MouseMove, Qt::NoButton, button, {25, 5});
        mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, {25, 5});
        for (int x : {5, 15, 25})
            EXPECT_EQ(pixel(x, 5), background()) << x;
        EXPECT_NE(pixel(10, 5), background()) << "one dot per move";
    }
    setPicture(capture());
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    // The right press arrives while left is held; afterwards the move with both held must erase
    // nothing, while the dot from the first press stays erased.
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, {5, 5});
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, {15, 5});
    EXPECT_EQ(pixel(5, 5), background());
    EXPECT_NE(pixel(15, 5), background());
}

TEST_F(Editor, FillPaintsTheClickedAreaAndUndoRedoWalkTheSteps) {
    // A black wall at x = 10 splits the picture, so a fill at 3,3 should cover columns 0 to 9
    // only.
    QImage plain(20, 10, QImage::Format_RGB32);
    plain.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        plain.setPixel(10, y, Black); // a wall down the middle
    setPicture(plain);
    // Freshly shown, the picture has no history to undo.
    EXPECT_FALSE(m_editor->m_rueckgaengig->isEnabled());
    m_colourToChoose = QColor(Blue);
    QTest::mouseClick(m_editor->picColorL, Qt::LeftButton);
    m_editor->cmdTool_Click(12);
    click(Qt::LeftButton, {3, 3});
    EXPECT_EQ(pixel(0, 0), Blue);
    EXPECT_EQ(pixel(9, 9), Blue);
    EXPECT_EQ(pixel(11, 0), 0xFFFFFFFF);
    const QImage filled = m_editor->picS->image();

    // A pen dot adds a second step; two undos walk back through filled to plain, where undo turns
    // off, and a redo brings the fill back.
    m_editor->cmdTool_Click(0);
    click(Qt::LeftButton, {15, 5});
    ASSERT_TRUE(m_editor->m_rueckgaengig->isEnabled());
    m_editor->m_rueckgaengig->trigger();
    EXPECT_EQ(m_editor->picS->image(), filled);
    m_editor->m_rueckgaengig->trigger();
    EXPECT_EQ(m_editor->picS->image(), plain);
    EXPECT_FALSE(m_editor->m_rueckgaengig->isEnabled());
    m_editor->m_wiederholen->trigger();
    EXPECT_EQ(m_editor->picS->image(), filled);

    setPicture(capture()); // a new capture starts a new history
    EXPECT_FALSE(m_editor->m_rueckgaengig->isEnabled());
    EXPECT_FALSE(m_editor->m_wiederholen->isEnabled());
}

// At ratio 2, a click at logical 5,5 lands on image pixel 10,10, and a width of 1 paints one
// device pixel, not a 2 by 2 block.
TEST_F(Editor, PaintsInPhysicalPixelsAtAScaleFactorOfTwo) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setDevicePixelRatio(2.0);
    setPicture(picture);
    click(Qt::LeftButton, {5, 5});
    const QImage &image = m_editor->picS->image();
    ASSERT_EQ(image.size(), QSize(40, 30));
    int black = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            black += image.pixel(x, y) == Black;
    EXPECT_EQ(black, 1);
    EXPECT_EQ(image.pixel(10, 10), Black);
}

TEST_F(Editor, BannerRunsThroughItsSixStatesInOrder) {
    // One background per state; the seven ticks below run once past the sixth state to check that
    // the seventh wraps to state 0.
    const QRgb backgrounds[] = {qRgb(255, 255, 0),   qRgb(128, 128, 128), qRgb(0, 255, 255),
                                qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)};
    EXPECT_EQ(m_editor->AdText[2], QStringLiteral("Immer noch Piepstöne aus deinem Handy?"));
    EXPECT_EQ(m_editor->AdText[3], QStringLiteral("--- Handyladen ---"));
    EXPECT_EQ(m_editor->imgW->toolTip(), QStringLiteral("www.example.com, Klick!"));
    EXPECT_EQ(m_editor->Timer1->interval(), 2000);
    for (int tick = 0; tick < 7; ++tick) {
        // AdIndex is read before each tick, and the colour is read after it: the tick shows state
        // tick % 6.
        EXPECT_EQ(m_editor->AdIndex, tick % 6);
        m_editor->Timer1_Timer();
        const QImage &banner = m_editor->imgW->image();
        EXPECT_EQ(banner.pixel(0, 0), backgrounds[tick % 6]) << tick;
        if (tick == 1) {
            // White text on grey, starting 600 twips (40 pixels) from the left.
            int white = 0, leftOfText = 0;
            for (int y = 0; y < banner.height(); ++y)
                for (int x = 0; x < banner.width(); ++x)
                    if (banner.pixel(x, y) == 0xFFFFFFFF)
                        ++white, leftOfText += x < 40;
            EXPECT_GT(white, 20);
            EXPECT_EQ(leftOfText, 0);
        }
    }
}

// Every text is whole: its ink keeps clear of the box's right edge, at every scale the
// suite runs it with (ctest repeats it under QT_SCALE_FACTOR 1.5 and 2).
TEST_F(Editor, BannerTextsFitTheBox) {
    // Six ticks on a fresh editor show each text once; SCOPED_TRACE names the text in any failure.
    for (int tick = 0; tick < 6; ++tick) {
        SCOPED_TRACE(m_editor->AdText[std::size_t(tick)].toStdString());
        m_editor->Timer1_Timer();
        const QImage &banner = m_editor->imgW->image();
        const QRgb background = banner.pixel(0, 0);
        // Ink is every pixel that differs from the corner's background; left and right bound it
        // across all rows.
        int left = banner.width(), right = -1, ink = 0;
        for (int y = 0; y < banner.height(); ++y)
            for (int x = 0; x < banner.width(); ++x)
                if (banner.pixel(x, y) != background) {
                    ++ink;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GT(ink, 20);
        EXPECT_GT(left, 0);
        // Two clear columns: a text cut within a letter gap would still reach the edge's pixels.
        EXPECT_LT(right, banner.width() - 2) << "of " << banner.width() << " pixels";
        // Set smaller to fit, never to a size that can no longer be read.
        EXPECT_GT(right - left, banner.width() / 3);
    }
}

// For each stored page, a new editor is built after the setting is written; openPage records the
// address instead of opening it, so only the three addresses listed at the end may appear, with no
// message.
TEST_F(Editor, BannerClickOpensOnlyWebPages) {
    QStringList opened;
    for (const char *page : {"https://www.example.com/", "file:///etc/passwd", "javascript:x",
                             " www.shop.example/angebote ", "shop.example:8080"}) {
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                             QStringLiteral("ShopSeite"), QString::fromUtf8(page));
        FormCap editor;
        editor.openPage = [&](const QString &url) {
            opened << url;
            return true;
        };
        editor.show();
        // A move first, so the banner can set its cursor before it is checked after the click.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), editor.imgW->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor.imgW, &move);
        QTest::mouseClick(editor.imgW, Qt::LeftButton, {}, {5, 5});
        EXPECT_EQ(editor.imgW->cursor().shape(), Qt::WhatsThisCursor);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.example.com/"),
                                   QStringLiteral("http://www.shop.example/angebote"),
                                   QStringLiteral("http://shop.example:8080")}));
    EXPECT_TRUE(m_messages.isEmpty());
}

// openPage reports failure, so the click must raise exactly one message box.
TEST_F(Editor, ABrowserThatCannotBeStartedIsReportedInGerman) {
    FormCap editor;
    editor.openPage = [](const QString &) { return false; };
    editor.show();
    editor.imgW_Click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("Der Browser konnte nicht gestartet")))
        << m_messages[0].toStdString();
}

TEST(EditorMenus, TheMenuBarHasTheMenusItemsSeparatorsAndShortcutsOfTheEditor) {
    FormCap editor;
    const auto expected = expectedMenus(QStringLiteral("FormCap"));
    // expectedMenus reads menus.txt; an empty result would otherwise make the comparison below
    // pass or fail for the wrong reason.
    ASSERT_EQ(expected.size(), 4u) << "menus.txt not read";
    EXPECT_EQ(shownMenus(*editor.menuBar()), expected);
}

// A fresh FormCap that has no picture starts with saving, upload and copy disabled.
TEST_F(Editor, SaveCopyAndUploadWaitForTheFirstPicture) {
    FormCap fresh;
    for (QAction *item : {fresh.m_speichern, fresh.m_wap, fresh.m_copy})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();

    // The upload begins with its question; Cancel ends it there.
    QStringList asked;
    platform::setMessageBoxHandler([&](const platform::MessageBoxRequest &request) {
        asked << request.title;
        // Cancel on the first question must end the upload, so asked holds that one title and
        // nothing more.
        return int(platform::vbCancel);
    });
    fresh.m_wap->setEnabled(true);
    fresh.m_wap->trigger();
    // Restored at once, because the fixture's own handler is needed by later code in the test run.
    platform::setMessageBoxHandler({});
    EXPECT_EQ(asked, QStringList(QStringLiteral("Bild übertragen")));
}

// A bitmap of the user's lies beside the target and must survive the JPEG save byte for byte.
TEST_F(Editor, SavesTheSurfaceAsJpegAndLeavesABitmapBesideItAlone) {
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("bild.bmp"));
    QFile own(bmp);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the user's own bitmap");
    own.close();
    click(Qt::LeftButton, {3, 3});

    answerSaveDialog(dir.filePath(QStringLiteral("Bild.JPG")));
    // Enabled by hand so trigger() reaches the save slot.
    m_editor->m_speichern->setEnabled(true);
    m_editor->m_speichern->trigger();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(' ').toStdString();
    EXPECT_EQ(readAll(bmp), QByteArray("the user's own bitmap"));
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    // Typed as Bild.JPG, the file is expected under the lower-case suffix; sorting puts "Bild.jpg"
    // before "bild.bmp", since upper case sorts first.
    EXPECT_EQ(files, (QStringList{QStringLiteral("Bild.jpg"), QStringLiteral("bild.bmp")}));
    QImageReader reader(dir.filePath(QStringLiteral("Bild.jpg")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage saved = reader.read();
    ASSERT_EQ(saved.size(), QSize(40, 30));
    // JPEG is lossy, so colours are checked within a small margin: the black dot at 3,3 and the
    // red pixel at 30,20.
    EXPECT_LE(qRed(saved.pixel(3, 3)), 3);
    EXPECT_GE(qRed(saved.pixel(30, 20)), 250);
    EXPECT_LE(qGreen(saved.pixel(30, 20)), 5);
}

TEST_F(Editor, ACancelledSaveIsSilentAndAFailedOneKeepsTheOldFileAndSaysWhy) {
    // An empty answer is a cancel, which must show nothing.
    answerSaveDialog({});
    m_editor->SaveAsJpeg();
    EXPECT_TRUE(m_messages.isEmpty());

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("fest"));
    const QString jpg = folder + QStringLiteral("/bild.jpg");
    UnwritableFolder locked(folder, QStringLiteral("bild.jpg"), "old picture");
    // Some systems cannot make a folder unwritable; the test is then skipped rather than failed.
    if (!locked.ok())
        GTEST_SKIP() << "no way to make a folder unwritable here";
    // Typed without a suffix, the target becomes bild.jpg, the file locked inside the folder.
    answerSaveDialog(folder + QStringLiteral("/bild"));
    m_editor->SaveAsJpeg();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("bild.jpg")))
        << m_messages.first().toStdString();
    EXPECT_EQ(readAll(jpg), QByteArray("old picture"));
}

// Only a name the extension rule made up is asked about; a name the user chose is theirs.
TEST_F(Editor, AnExistingFileThatTheUserDidNotNameIsReplacedOnlyAfterAYes) {
    // typed is the name given to the dialog, existing a file created before the save, answer the
    // reply to any question, asked whether a question must come, and replaced whether the save
    // goes ahead.
    const struct {
        const char *typed;
        const char *existing;
        int answer;
        bool asked;
        bool replaced;
    } cases[] = {
        {"noext", "noext.jpg", platform::vbNo, true, false},
        {"noext", "noext.jpg", platform::vbYes, true, true},
        {"Bild.JPG", "Bild.jpg", platform::vbNo, true, false},
        {"bild.jpg", "bild.jpg", platform::vbNo, false, true},
        {"bild.jpeg", "bild.jpeg", platform::vbNo, false, true},
        {"neu", "anders.jpg", platform::vbNo, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QString::fromLatin1(c.existing));
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        std::vector<platform::MessageBoxRequest> asked;
        platform::setMessageBoxHandler([&](const platform::MessageBoxRequest &r) {
            asked.push_back(r);
            return c.answer;
        });
        answerSaveDialog(dir.filePath(QString::fromLatin1(c.typed)));
        m_editor->SaveAsJpeg();
        // jpegFileName turns the typed name into the path the save writes, for example noext into
        // noext.jpg.
        const QString target = jpegFileName(dir.filePath(QString::fromLatin1(c.typed)));
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The low three bits of style hold the button set; the default answer must be No.
            EXPECT_EQ(asked[0].style & 7, platform::vbYesNo);
            EXPECT_EQ(asked[0].defaultAnswer, platform::vbNo);
            EXPECT_TRUE(asked[0].text.contains(QFileInfo(target).fileName()));
        }
        // The old content stays unless the save went ahead onto that same file; for "neu" the
        // target neu.jpg differs from anders.jpg, which keeps its content.
        EXPECT_EQ(readAll(existing) == "old picture", !(c.replaced && target == existing));
        // The target exists when the save went ahead, or when it is the old file, which is kept
        // after a No.
        EXPECT_EQ(QFile::exists(target), c.replaced || target == existing);
    }
}

TEST_F(Editor, CopyPutsTheSurfaceOnTheClipboard) {
    click(Qt::LeftButton, {3, 3});
    m_editor->m_copy_Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    // The clipboard image may come back in another format, so it is converted before the
    // comparison.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), m_editor->picS->image());
}

// Five File items: save, one more, upload, a separator, then PNG; the PNG item's enabled state
// follows m_speichern.
TEST_F(Editor, AsPngComesAfterTheFileMenusOwnItemsAndIsEnabledWithSpeichern) {
    const QList<QAction *> items = m_editor->mh_datei->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], m_editor->m_speichern);
    EXPECT_EQ(items[2], m_editor->m_wap);
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4], m_editor->m_png);
    EXPECT_FALSE(m_editor->m_png->isEnabled()); // caption and key: menus.txt
    m_editor->m_speichern->setEnabled(true);
    EXPECT_TRUE(m_editor->m_png->isEnabled());
}

TEST_F(Editor, SavesTheSurfaceAsPngPixelForPixel) {
    QTemporaryDir dir;
    click(Qt::LeftButton, {3, 3});
    // An upper-case suffix is expected to be kept and lower-cased, and a missing one to be added.
    const std::pair<const char *, const char *> names[] = {{"Bild.PNG", "Bild.png"},
                                                           {"foto", "foto.png"}};
    for (const auto &[chosen, saved] : names) {
        answerSaveDialog(dir.filePath(QString::fromUtf8(chosen)),
                         QStringLiteral("Bild als PNG speichern"), QStringLiteral("*.png"));
        m_editor->m_speichern->setEnabled(true);
        m_editor->m_png->trigger();
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(' ').toStdString();
        QImageReader reader(dir.filePath(QString::fromUtf8(saved)));
        EXPECT_EQ(reader.format(), QByteArray("png")) << saved;
        // PNG is lossless, so the read-back image must equal the surface pixel for pixel.
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), m_editor->picS->image());
    }
}

TEST_F(Editor, ASavedPictureIsAnnouncedWithItsFolderToOpen) {
    NotificationBus bus;
    // NotificationBus starts its own message bus with a fake notification server; without
    // dbus-daemon the test cannot run.
    ASSERT_TRUE(bus.ok()) << "dbus-daemon is needed";
    QStringList opened;
    platform::setUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    QTemporaryDir dir;
    answerSaveDialog(dir.filePath(QStringLiteral("bild")));
    m_editor->SaveAsJpeg();
    ASSERT_TRUE(bus.waitForShown(1));
    const FakeNotifications::Shown &shown = bus.server->shown.first();
    EXPECT_EQ(shown.summary, QStringLiteral("Bild gespeichert"));
    EXPECT_EQ(shown.body, QStringLiteral("bild.jpg"));
    EXPECT_EQ(shown.appName, QStringLiteral("Quilma"));
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("Ordner öffnen")));
    // Nothing is opened until the action is chosen; choosing it should open the saved file's
    // folder.
    EXPECT_TRUE(opened.isEmpty());
    bus.server->choose(shown.id, QStringLiteral("Ordner öffnen"));
    // The action arrives through the bus, so the test waits up to 5000 ms for the opener to be
    // called.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList(QUrl::fromLocalFile(dir.path()).toString()));
    platform::setUrlOpener({});
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(' ').toStdString();
}

TEST_F(Editor, WithoutANotificationServerASaveSaysNothingMore) {
    // A bus without a notification server: the save must still write the file and show no message
    // box.
    NotificationBus bus(false);
    ASSERT_TRUE(bus.ok()) << "dbus-daemon is needed";
    QTemporaryDir dir;
    answerSaveDialog(dir.filePath(QStringLiteral("bild")));
    m_editor->SaveAsJpeg();
    // Lets queued events run, so a failure reported late would still reach m_messages.
    QTest::qWait(0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bild.jpg"))));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(' ').toStdString();
}

TEST_F(Editor, ACopyOffersExactPngAndTheSavedFileWhileItHoldsThePicture) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto pngOnClipboard = [clipboard] {
        QImage image;
        image.loadFromData(clipboard->mimeData()->data(QStringLiteral("image/png")), "png");
        return image.convertToFormat(QImage::Format_RGB32);
    };
    m_editor->m_copy_Click();
    EXPECT_EQ(pngOnClipboard(), m_editor->picS->image());
    // Before any save there is no file to offer, only the PNG data.
    EXPECT_FALSE(clipboard->mimeData()->hasUrls());

    QTemporaryDir dir;
    answerSaveDialog(dir.filePath(QStringLiteral("bild")), QStringLiteral("Bild als PNG speichern"),
                     QStringLiteral("*.png"));
    m_editor->SaveAsPng();
    // Copied right after the PNG save, the clipboard also offers that file's URL.
    m_editor->m_copy_Click();
    EXPECT_EQ(clipboard->mimeData()->urls(),
              QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("bild.png")))});
    EXPECT_EQ(pngOnClipboard(), m_editor->picS->image());

    // Painted on since: the file no longer holds what is copied.
    click(Qt::LeftButton, {5, 5});
    m_editor->m_copy_Click();
    EXPECT_FALSE(clipboard->mimeData()->hasUrls());
    EXPECT_EQ(pngOnClipboard(), m_editor->picS->image());
    // Red 0 at 5,5 shows the new black dot is in the copied picture.
    EXPECT_EQ(qRed(pngOnClipboard().pixel(5, 5)), 0);
}

TEST_F(Editor, MovingTheEditorBringsTheMainWindowAlongAndAHiddenEditorRests) {
    QWidget mainWindow;
    mainWindow.resize(100, 80);
    mainWindow.show();
    m_editor->setDockPartner(&mainWindow);
    m_editor->move(400, 120);
    // Window moves are applied asynchronously, so the test waits until the main window's right
    // edge sits one pixel left of the editor's left edge.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return mainWindow.frameGeometry().right() + 1 == m_editor->frameGeometry().left();
    })) << mainWindow.frameGeometry().right()
        << " " << m_editor->frameGeometry().left();
    EXPECT_EQ(mainWindow.frameGeometry().top(), m_editor->frameGeometry().top());

    mainWindow.showMinimized();
    const QPoint minimisedAt = mainWindow.pos();
    m_editor->move(500, 200);
    // Called by hand instead of waiting for the timer; a minimised partner must stay where it is.
    m_editor->TimerF_Timer();
    EXPECT_EQ(mainWindow.pos(), minimisedAt);
    // Nothing wakes up while the editor is hidden.
    EXPECT_TRUE(m_editor->Timer1->isActive());
    m_editor->hide();
    EXPECT_FALSE(m_editor->TimerF->isActive());
    EXPECT_FALSE(m_editor->Timer1->isActive());
    // Never shown, this editor has not started either timer.
    FormCap neverShown;
    EXPECT_FALSE(neverShown.TimerF->isActive() || neverShown.Timer1->isActive());
    // The bold title's font is not loaded for an editor nobody has seen.
    EXPECT_TRUE(m_editor->Frame1->font().bold());
    EXPECT_FALSE(neverShown.Frame1->font().bold());
}

TEST_F(Editor, APictureTallerThanTheDesignIsShownWholeAboveTheBanner) {
    // Taller than the editor's layout: the whole surface must lie inside the central widget, with
    // the banner below it, touching the bottom.
    QImage tall(240, 320, QImage::Format_RGB32);
    tall.fill(Qt::white);
    setPicture(tall);
    QWidget *client = m_editor->centralWidget();
    const QRect shown(m_editor->picS->mapTo(client, QPoint(0, 0)), m_editor->picS->size());
    EXPECT_TRUE(client->rect().contains(shown));
    EXPECT_GT(m_editor->imgW->geometry().top(), shown.bottom());
    EXPECT_EQ(m_editor->imgW->geometry().bottom(), client->rect().bottom());
}

TEST_F(Editor, APictureLargerThanTheScreenIsScrolledInAWindowThatFitsOnIt) {
    QImage huge(2000, 1500, QImage::Format_RGB32);
    huge.fill(Qt::white);
    setPicture(huge);
    // Lets the resize and layout triggered by the new picture take effect before geometry is read.
    QCoreApplication::processEvents();
    const QRect area = m_editor->screen()->availableGeometry();
    EXPECT_LE(m_editor->frameGeometry().width(), area.width());
    EXPECT_LE(m_editor->frameGeometry().height(), area.height());
    auto *view = m_editor->findChild<QScrollArea *>();
    ASSERT_NE(view, nullptr);
    // Scroll ranges above zero show the picture is larger than the view and can be scrolled on
    // both axes.
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    // The banner stays below the view, inside the window.
    EXPECT_GT(m_editor->imgW->geometry().top(), view->geometry().bottom());
}
