/*
 * Checks that a picture filter written in the program's "description|patterns" form reaches the
 * file dialog intact: CD_File::BuildApiFilter converts it, dialogs::qtNameFilters turns the result
 * into Qt filters, and dialogs::makeFileDialog builds the dialog from a FileRequest. listedNames
 * reads what the dialog's own folder view shows.
 */
#include "CD_File.h"
#include "FileChooser.h"
#include "PrintQString.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The names the dialog lists in its folder view.
QStringList listedNames(QFileDialog &dialog) {
    // listView is the object name of the folder view in Qt's own dialog; if it is missing the list
    // stays empty and the wait below fails.
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    // Sorted so the comparison does not depend on row order; uppercase sorts first, hence "A.BMP"
    // leads.
    names.sort();
    return names;
}

} // namespace

TEST(FileDialog, ThePictureFilterListsItsTypesWhateverTheirCase) {
    QTemporaryDir folder;
    for (const char *name : {"urlaub.jpg", "A.BMP", "bild.Gif", "notiz.txt", "scan.dib", "x.png"})
        QFile(folder.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);

    dialogs::FileRequest request;
    request.folder = folder.path();
    request.flags = dialogs::OFN_FILEMUSTEXIST;
    request.nameFilters = dialogs::qtNameFilters(CD_File::BuildApiFilter(
        QStringLiteral("Bilder (*.BMP;*.GIF;*.JPG;*.DIB)|*.BMP;*.GIF;*.JPG;*.DIB")));
    const auto dialog = dialogs::makeFileDialog(request);
    dialog->show();
    const QStringList expected = {"A.BMP", "bild.Gif", "scan.dib", "urlaub.jpg"};
    // The folder model fills in the background, so the listing is polled; notiz.txt and x.png must
    // stay out of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(*dialog) == expected; }, 5000))
        << ::testing::PrintToString(listedNames(*dialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));

    // What the filter box shows is the description as the program wrote it.
    auto *filterBox = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filterBox, nullptr);
    EXPECT_EQ(filterBox->currentText(), QStringLiteral("Bilder (*.BMP;*.GIF;*.JPG;*.DIB)"));
}
