/*
 * Drives the main window's picture loading through its file menu, drag and drop and the clipboard.
 * The file dialog and message boxes are replaced by handlers that record each request. Each test
 * builds a fresh Form1 in SetUp and writes pictures into a temporary folder. It then either sets
 * the answer the dialog will give before calling the load handler, or hands a list of file URLs to
 * the drop handler. The Workspace snapshot gathers label text, zoom, picture size, buffer size and
 * both scroll maxima, so a failed or cancelled command can be checked to leave all of them
 * untouched.
 */
#include "../../common/PictureFiles.h"
#include "../TemporaryConfigHome.h"
#include "FileChooser.h"
#include "Form1.h"
#include "MessageBox.h"
#include "PictureArea.h"
#include "PictureBox.h"
#include "PictureFile.h"
#include "cDIBSection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <malloc.h>

using namespace picture_files;

namespace {

// A main window with its settings in an empty folder, a file dialog answered by the test
// and message boxes recorded instead of shown.
class Form1Load : public ::testing::Test {
protected:
    // Runs before every test; the assertion stops the test early if the temporary settings folder
    // could not be set up, before a window is built on it.
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        form = std::make_unique<Form1>();
        // Each dialog request is kept for inspection. An empty chosen path answers with a default
        // FileAnswer, which the window treats as a cancelled dialog. A set path answers as
        // accepted, with that single file and filter index 0.
        dialogs::setFileChooser([this](const dialogs::FileRequest &request) {
            requests.push_back(request);
            return chosen.isEmpty() ? dialogs::FileAnswer{}
                                    : dialogs::FileAnswer{true, {chosen}, 0};
        });
        // Boxes are never shown; each request is recorded and answered with OK so the command
        // carries on without waiting.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &request) {
            messages.push_back(request);
            return int(platform::vbOK);
        });
    }
    // Both handlers capture this, so they are cleared before the fixture goes away and later code
    // cannot call into a destroyed fixture.
    void TearDown() override {
        dialogs::setFileChooser({});
        platform::setMessageBoxHandler({});
    }

    // Writes a test-pattern BMP of the given size into the temporary folder. A failed write is
    // reported, but the path is still returned so the test goes on and fails on its own checks.
    QString bmp(const QString &name, int width, int height) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, patternBmp(width, height)));
        return path;
    }

    // The path must be set before the click because the load handler asks the dialog from inside;
    // an empty path makes the dialog cancel.
    void load(const QString &path) {
        chosen = path;
        form->m_laden_Click();
    }

    void drop(const QStringList &paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // Calls the drop handler directly, without a drag event, so these tests need no shown
        // window.
        form->picImage_OLEDragDrop(&data);
    }

    // What the workspace shows, to compare before and after a command.
    struct Workspace {
        QString label;
        int zoom;
        QSize picture, buffer;
        std::int16_t hMax, vMax;
        // The defaulted comparison checks all six fields, so any change to label, zoom, sizes or
        // scroll maxima makes two snapshots differ.
        bool operator==(const Workspace &) const = default;
    };
    Workspace workspace() const {
        return {form->Label1->text(),   form->Slider1->value(),
                form->picImage->size(), {form->PicBuffer().width(), form->PicBuffer().Height()},
                form->HScrollMax,       form->VScrollMax};
    }

    // Members are destroyed in reverse order: the window goes first, then the settings home, then
    // the folder holding the pictures.
    QTemporaryDir m_dir;
    TemporaryConfigHome m_config;
    std::unique_ptr<Form1> form;
    QString chosen; // empty: the dialog is cancelled
    std::vector<dialogs::FileRequest> requests;
    std::vector<platform::MessageBoxRequest> messages;
};

} // namespace

// Captions and shortcuts are checked against menus.txt; here the items that run load and paste.
TEST_F(Form1Load, TheMenuItemsOfLoadAndPasteAreTheOnesThatRunThem) {
    // Expected layout of the file menu: load, a separator, then quit.
    const QList<QAction *> file = form->mh_datei->actions();
    ASSERT_GE(file.size(), 3);
    EXPECT_EQ(file[0], form->m_laden);
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2], form->m_ende);
    EXPECT_TRUE(form->mh_bearb->actions().contains(form->m_einfuegen));
    EXPECT_TRUE(form->picImage->acceptDrops());
}

TEST_F(Form1Load, LoadingAsksForAPictureAndShowsItsSizeAndScrollRanges) {
    load(bmp(QStringLiteral("klein.bmp"), 320, 240));
    ASSERT_EQ(requests.size(), 1u);
    const dialogs::FileRequest &r = requests[0];
    EXPECT_EQ(r.mode, dialogs::FileDialogMode::Open);
    EXPECT_EQ(r.owner, form.get());
    EXPECT_TRUE(r.title.isEmpty()) << "the dialog's own caption";
    EXPECT_TRUE(r.fileName.isEmpty());
    ASSERT_EQ(r.nameFilters.size(), 3);
    EXPECT_EQ(r.nameFilters[0], QStringLiteral("Bilder (*.BMP;*.GIF;*.JPG;*.DIB) (*.[bB][mM][pP] "
                                               "*.[gG][iI][fF] *.[jJ][pP][gG] *.[dD][iI][bB])"));
    EXPECT_TRUE(r.nameFilters[1].startsWith(QStringLiteral("Alle lesbaren Bilder (")));
    EXPECT_EQ(r.nameFilters[2], QStringLiteral("Alle Dateien (*)"));
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("BMP"));
    EXPECT_EQ(r.flags, dialogs::OFN_FILEMUSTEXIST);

    // Both maxima equal the picture's extent minus 500: 240 − 500 = −260 and 320 − 500 = −180. The
    // 500 × 500 picture loaded below gives 0 for each.
    EXPECT_EQ(form->VScrollMax, -260);
    EXPECT_EQ(form->HScrollMax, -180);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100") + QStringLiteral(" %  ") +
                                        QStringLiteral("320") + QStringLiteral(" px * ") +
                                        QStringLiteral("240") + QStringLiteral(" px "));
    EXPECT_TRUE(form->Slider1->isEnabled());
    EXPECT_EQ(form->picsav->picture().size(), QSize(320, 240));
    ASSERT_EQ(form->PicBuffer().width(), 320);
    // The buffer holds 3 bytes per pixel in blue, green, red order. Pixel 200 of row 17 therefore
    // starts at byte 600, and its channels are read back to front.
    const std::uint8_t *p = form->PicBuffer().view().row(17) + 3 * 200;
    EXPECT_EQ(qRgb(p[2], p[1], p[0]), pattern(200, 17));

    load(bmp(QStringLiteral("quadrat.bmp"), 500, 500));
    EXPECT_EQ(form->VScrollMax, 0);
    EXPECT_EQ(form->HScrollMax, 0);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  500 px * 500 px "));
}

TEST_F(Form1Load, LoadingResetsTheZoomAndACancelledDialogChangesNothing) {
    load(bmp(QStringLiteral("a.bmp"), 640, 480));
    form->Slider1->setValue(150);
    const Workspace zoomed = workspace();
    // An empty path cancels the dialog: even the 150 % zoom set just before must survive, and no
    // message is raised.
    load(QString());
    EXPECT_EQ(workspace(), zoomed);
    EXPECT_TRUE(messages.empty());

    load(bmp(QStringLiteral("b.bmp"), 200, 100));
    // A successful load puts the zoom back to 100 although it was 150 before.
    EXPECT_EQ(form->Slider1->value(), 100);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  200 px * 100 px "));
    EXPECT_EQ(form->picImage->size(), QSize(200, 100));
}

TEST_F(Form1Load, ADamagedFileLoadedAloneGivesAMessageAndChangesNothing) {
    load(bmp(QStringLiteral("gut.bmp"), 640, 480));
    form->Slider1->setValue(150);
    const Workspace before = workspace();
    const QString broken = m_dir.filePath(QStringLiteral("kaputt.jpg"));
    // Twelve bytes that no decoder reads as a picture, under a .jpg name; the message must name
    // this path.
    ASSERT_TRUE(writeFile(broken, QByteArray("\xFF\xD8\xFF garbage", 12)));
    load(broken);
    EXPECT_EQ(workspace(), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, platform::vbExclamation);
    EXPECT_TRUE(messages[0].text.contains(broken)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("kein lesbares Bild")));
}

TEST_F(Form1Load, ADropReadsEveryFileAndTheLastStaysAtTheCurrentZoom) {
    load(bmp(QStringLiteral("start.bmp"), 640, 480));
    form->Slider1->setValue(150);
    drop({bmp(QStringLiteral("1.bmp"), 30, 20), bmp(QStringLiteral("2.bmp"), 40, 30),
          bmp(QStringLiteral("3.bmp"), 50, 40)});
    // Only the last of the three dropped pictures is shown, and it keeps the 150 % zoom set before
    // the drop.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("150 %  50 px * 40 px "));
    EXPECT_EQ(form->Slider1->value(), 150) << "a drop keeps the zoom";
    EXPECT_EQ(form->picImage->size(), QSize(50, 40));
    EXPECT_EQ(form->picsav->picture().size(), QSize(50, 40));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Form1Load, ADamagedFileAmongDroppedOnesIsNamedAndTheLastReadableStays) {
    const QString broken = m_dir.filePath(QStringLiteral("kaputt.gif"));
    // The first 20 bytes of a valid GIF make a truncated file; the second bad entry, missing, is
    // never written at all.
    ASSERT_TRUE(writeFile(broken, patternGif().left(20)));
    const QString missing = m_dir.filePath(QStringLiteral("weg.bmp"));
    drop({bmp(QStringLiteral("1.bmp"), 30, 20), bmp(QStringLiteral("2.bmp"), 40, 30), broken,
          missing});
    // 2.bmp is the last readable file, so it stays. The zoom is 100 because nothing was loaded
    // earlier in this test.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  40 px * 30 px "));
    ASSERT_EQ(messages.size(), 1u) << "one message for the whole drop";
    EXPECT_TRUE(messages[0].text.contains(broken)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(missing)) << messages[0].text.toStdString();

    // Nothing readable at all: the workspace stays as it was.
    const Workspace before = workspace();
    // A drop with no readable file leaves the workspace as it was but still raises its own
    // message, the second in this test.
    drop({broken});
    EXPECT_EQ(workspace(), before);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(Form1Load, DropsReachTheWindowThroughThePictureAreaAndOnlyFileListsCount) {
    form->show();
    QMimeData text;
    text.setText(QStringLiteral("kein Bild"));
    // Text without URLs must be refused at drag enter, so the picture area is not offered as a
    // drop target for it.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(form->picImage, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(bmp(QStringLiteral("d.bmp"), 60, 70))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(form->picImage, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // A real drop event sent to the picture area has to reach the same handler the other tests
    // call directly.
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(form->picImage, &dropped);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  60 px * 70 px "));

    const Workspace before = workspace();
    // Called directly with text, the handler itself must ignore data that carries no file list.
    form->picImage_OLEDragDrop(&text);
    EXPECT_EQ(workspace(), before);
}

TEST_F(Form1Load, PastingTakesTheClipboardsPictureAfterResettingTheZoom) {
    load(bmp(QStringLiteral("a.bmp"), 640, 480));
    form->Slider1->setValue(150);
    const Workspace zoomed = workspace();

    // Text on the clipboard is no picture: the paste resets the zoom to 100 but keeps everything
    // else and shows no message.
    QGuiApplication::clipboard()->setText(QStringLiteral("nur Text"));
    form->m_einfuegen_Click();
    Workspace expected = zoomed;
    expected.zoom = 100;
    EXPECT_EQ(workspace(), expected) << "only the zoom is reset";
    EXPECT_TRUE(messages.empty());

    QImage picture(123, 45, QImage::Format_ARGB32);
    picture.fill(qRgb(1, 2, 3));
    QGuiApplication::clipboard()->setImage(picture);
    form->m_einfuegen->trigger();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  123 px * 45 px "));
    // −455 is 45 − 500, the same rule as for loaded files, and it shows that triggering the action
    // reaches the same paste handler as the direct click.
    EXPECT_EQ(form->VScrollMax, -455);
    EXPECT_EQ(form->picsav->picture().size(), QSize(123, 45));
    // Row 44, byte 366 is the bottom-right pixel of the 123 × 45 picture, so this checks that the
    // buffer holds the whole pasted image.
    const std::uint8_t *p = form->PicBuffer().view().row(44) + 3 * 122;
    EXPECT_EQ(qRgb(p[2], p[1], p[0]), qRgb(1, 2, 3));
}

TEST_F(Form1Load, ATooLargePastedPictureIsReportedAsAPasteError) {
    // 8000 × 6300 is 50.4 million pixels, just over the 50 million limit named in the message.
    QGuiApplication::clipboard()->setImage(QImage(8000, 6300, QImage::Format_Mono));
    form->m_einfuegen_Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("An error occured whilst trying to paste this image: Das Bild ist zu "
                             "groß: 8000 × 6300 Pixel; geladen werden Bilder bis 50 Millionen "
                             "Pixel."));
    EXPECT_EQ(messages[0].style, platform::vbExclamation);
    // The form is fresh here, so a still-disabled slider shows that no picture was taken.
    EXPECT_FALSE(form->Slider1->isEnabled()) << "no picture was taken";
}

TEST_F(Form1Load, AClipboardPictureThatCannotBeDecodedIsAPasteErrorAndChangesNothing) {
    load(bmp(QStringLiteral("a.bmp"), 640, 480));
    form->Slider1->setValue(150);
    const Workspace before = workspace();
    // Two clipboard contents that claim to be an image yet give no picture: raw bytes under the
    // image type, and a null QImage.
    const std::function<QMimeData *()> undecodable[] = {
        [] {
            auto *data = new QMimeData;
            data->setData(QStringLiteral("application/x-qt-image"), "kein Bild");
            return data;
        },
        [] {
            auto *data = new QMimeData;
            data->setImageData(QImage());
            return data;
        },
    };
    for (const auto &make : undecodable) {
        messages.clear();
        // The clipboard takes ownership of each newly allocated QMimeData.
        QGuiApplication::clipboard()->setMimeData(make());
        // Makes sure the paste reaches the decoding step instead of the plain-text branch.
        ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
        form->m_einfuegen_Click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("An error occured whilst trying to paste this image: Das Bild in "
                                 "der Zwischenablage lässt sich nicht lesen (leer, beschädigt "
                                 "oder zu groß)."));
        // Unlike pasted text, an undecodable picture does not even reset the zoom.
        EXPECT_EQ(workspace(), before) << "not even the zoom";
    }
}

// A 3840 × 2160 picture is held once for the picture area and picsav together, beside the
// buffer: two full copies and nothing more. (Copies made and freed on the way are counted
// by the benchmark bench/load_picture.)
TEST_F(Form1Load, ALargePictureIsHeldOnceBesideItsBuffer) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator keeps its memory outside what mallinfo2 counts";
#endif
    const QString path = m_dir.filePath(QStringLiteral("gross.bmp"));
    ASSERT_TRUE(writeFile(path, bmpFile(BmpKind::Bgr24, 3840, 2160, false,
                                        [](int x, int y) { return qRgb(x, y, x ^ y); })));
    // Showing the window and running pending events first keeps start-up allocations out of the
    // measurement.
    form->show();
    QApplication::processEvents();
    auto heapInUse = [] {
        // Counts bytes in allocated heap chunks plus bytes in separately mapped blocks, as
        // reported by mallinfo2.
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd);
    };
    const double before = heapInUse();
    drop({path});
    // Painting once makes any copy taken for display count as well.
    form->repaint();
    const double added = heapInUse() - before;

    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  3840 px * 2160 px "));
    // The same pixel address shows that the picture area and picsav share one copy.
    EXPECT_EQ(form->picsav->picture().constBits(), form->picImage->picture().constBits());
    // The buffer has memory of its own, outside the heap.
    EXPECT_EQ(form->PicBuffer().width(), 3840);
    EXPECT_EQ(form->PicBuffer().Height(), 2160);
    // One 32-bit copy is 3840 × 2160 × 4 = 33,177,600 bytes. The heap may grow by anything from 1
    // MB less to 4 MB more than that.
    const double picture = 3840.0 * 2160 * 4;
    EXPECT_GT(added, picture - 1e6);
    EXPECT_LT(added, picture + 4e6) << added / 1e6 << " MB added";
}

// Which names each entry of the open dialog lists, as the dialog matches them.
TEST_F(Form1Load, TheOpenDialogAlsoListsEveryReadableFormatAndAllFiles) {
    form->m_laden_Click();
    ASSERT_EQ(requests.size(), 1u);
    const QStringList filters = requests[0].nameFilters;
    ASSERT_EQ(filters.size(), 3);
    auto lists = [&filters](int entry, const QString &name) {
        const QString &filter = filters[entry];
        // The globs are the text between the last opening parenthesis and the closing one at the
        // end, split at spaces. For example, "Alle Dateien (*)" gives just "*".
        const qsizetype open = filter.lastIndexOf(u'(');
        const QStringList globs = filter.mid(open + 1).chopped(1).split(u' ');
        return QDir::match(globs, name);
    };
    struct Case {
        const char *name;
        bool pictures, readable, all;
    };
    // The three flags are whether the first, second and third filter list the name. Upper and
    // lower case both match through the bracket patterns of the first entry. A name without
    // extension is listed only by "*".
    const Case cases[] = {
        {"urlaub.JPG", true, true, true},  {"scan.dib", true, true, true},
        {"bild.png", false, true, true},   {"BILD.PNG", false, true, true},
        {"notiz.txt", false, false, true}, {"ohne-endung", false, false, true},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(lists(0, name), c.pictures) << c.name;
        EXPECT_EQ(lists(1, name), c.readable) << c.name;
        EXPECT_EQ(lists(2, name), c.all) << c.name;
    }
    // Every format the loader reads, whatever the plugins on this machine are.
    for (const QString &suffix : imaging::readablePictureSuffixes())
        EXPECT_TRUE(lists(1, QStringLiteral("x.") + suffix)) << suffix.toStdString();
}
