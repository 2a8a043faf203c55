// Getting the picture out of the editor: as a JPEG or PNG file or on the clipboard.
#include "FormCap.h"

#include "CD_File.h"
#include "DesktopNotification.h"
#include "FileChooser.h"
#include "JpegFile.h"
#include "MessageBox.h"
#include "PictureBox.h"
#include "PngFile.h"
#include "RuntimeError.h"
#include "SaveName.h"
#include "Settings.h"
#include "Shell.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// The name the user chose in the save dialog; empty when cancelled or after a message.
QString askSaveName(QWidget *owner, const QString &pattern, const QString &title,
                    const QString &filter) {
    CD_File::FileName = pattern;
    CD_File::DialogTitle = title;
    CD_File::Filter = filter;
    // The folder chosen in the settings, while it is there; else the last one.
    const QString folder = settings::readSaveFolder();
    CD_File::InitDir = QFileInfo(folder).isDir() ? folder : QString();
    try {
        CD_File::ShowSave();
    } catch (const platform::RuntimeError &error) {
        if (error.Number != CD_File::CancelErrorNumber)
            platform::MsgBox(error.Description, platform::vbOKOnly, {}, owner);
        return {};
    }
    // Without the cancel error a cancelled dialog returns quietly; the pattern is no file.
    return CD_File::APIReturn == 1 ? CD_File::FileName : QString();
}

} // namespace

void FormCap::savePicture(const QString &pattern, const QString &title, const QString &filter,
                          QString (*fileName)(const QString &), const PictureWriter &write) {
    const QString chosen = askSaveName(this, pattern, title, filter);
    if (chosen.isEmpty())
        return;
    const QString path = fileName(chosen);
    // A name the user picked or typed is theirs to replace; one the extension rule made up is
    // not, when a file of that name is already there.
    if (path != chosen && QFileInfo::exists(path) &&
        platform::MsgBox({QStringLiteral("Die Datei „%1“ gibt es schon.\nSoll sie ersetzt werden?")
                              .arg(QFileInfo(path).fileName()),
                          platform::vbYesNo | platform::vbExclamation,
                          title,
                          {},
                          path,
                          platform::vbNo},
                         this) != platform::vbYes)
        return;
    QString error;
    if (write(path, &error))
        pictureSaved(path);
    else
        platform::MsgBox(error, platform::vbOKOnly, {}, this);
}

void FormCap::SaveAsJpeg() {
    // Encoded straight from the surface into the target's folder and renamed into place:
    // no bitmap beside it, and an existing file stays whole when the save fails.
    savePicture(QStringLiteral("*.jpg"), QStringLiteral("Bild speichern"),
                QStringLiteral("JPEG Bild | *.jpg"), jpegFileName,
                [this](const QString &path, QString *error) {
                    return platform::writeJpegFile(platform::constViewOf(picS->image()), path,
                                                   settings::readJpegQuality(), error);
                });
}

void FormCap::SaveAsPng() {
    savePicture(QStringLiteral("*.png"), QStringLiteral("Bild als PNG speichern"),
                QStringLiteral("PNG Bild | *.png"), pngFileName,
                [this](const QString &path, QString *error) {
                    return platform::writePngFile(picS->image(), path, error);
                });
}

void FormCap::pictureSaved(const QString &path) {
    m_savedPicture = picS->image();
    m_savedFile = path;
    dialogs::rememberFolderOf(path);
    const QString folder = QFileInfo(path).absolutePath();
    platform::notifyDesktop(
        QStringLiteral("Bild gespeichert"), QFileInfo(path).fileName(),
        {{QStringLiteral("Ordner öffnen"), [folder] { platform::OpenFolder(folder); }}});
}

void FormCap::m_copy_Click() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QImage &picture = picS->image();
    auto *data = new QMimeData;
    data->setImageData(picture);
    // Named first and lossless, so that a program that takes the first picture format
    // gets the exact pixels; the other formats come from the toolkit.
    QByteArray png;
    if (platform::encodePng(picture, png))
        data->setData(QStringLiteral("image/png"), png);
    // A file manager pastes the saved file, as long as it still holds this picture.
    if (!m_savedFile.isEmpty() && m_savedPicture == picture)
        data->setUrls({QUrl::fromLocalFile(m_savedFile)});
    clipboard->setMimeData(data);
}
