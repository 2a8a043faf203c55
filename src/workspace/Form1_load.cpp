// Loading, pasting and dropping pictures into the workspace.

#include "Form1.h"

#include "FileChooser.h"
#include "GCommonDialog.h"
#include "MessageBox.h"
#include "PictureArea.h"
#include "PictureFile.h"
#include "RuntimeError.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSlider>

#include <functional>

namespace {

const QString PictureFilter =
    QStringLiteral("Bilder (*.BMP;*.GIF;*.JPG;*.DIB)|*.BMP;*.GIF;*.JPG;*.DIB");

// After the program's own entry: every format the loader reads, then all files.
QString openFilter() {
    QStringList patterns;
    for (const QString &suffix : imaging::readablePictureSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return PictureFilter + QStringLiteral("|Alle lesbaren Bilder|") + patterns.join(u';') +
           QStringLiteral("|Alle Dateien|*");
}
const QString PasteErrorText =
    QStringLiteral("An error occured whilst trying to paste this image: ");

// Takes drops of file lists on the picture area for the window.
class FileDrop final : public QObject {
public:
    using Handler = std::function<void(const QMimeData *)>;
    FileDrop(QObject *parent, Handler drop) : QObject(parent), m_drop(std::move(drop)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->acceptProposedAction();
            m_drop(drop->mimeData());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    Handler m_drop;
};

} // namespace

void Form1::connectLoading() {
    picImage->setAcceptDrops(true);
    picImage->installEventFilter(
        new FileDrop(this, [this](const QMimeData *data) { picImage_OLEDragDrop(data); }));
}

void Form1::resetZoom() {
    Loading = true;
    Slider1->setValue(100);
    Loading = false;
}

// A file that cannot be loaded leaves the workspace as it was, the zoom included.
void Form1::m_laden_Click() {
    QString filename, fileTitle, filter = openFilter();
    bool readOnly = false;
    std::int32_t filterIndex = 1;
    std::uint32_t flags = 0;
    GCommonDialog dialog;
    if (!dialog.VBGetOpenFileName(filename, fileTitle, true, false, readOnly, false, filter,
                                  filterIndex, QString(), QString(), QStringLiteral("BMP"), this,
                                  flags))
        return;
    QImage picture;
    try {
        picture = imaging::LoadPicture(filename);
    } catch (const platform::RuntimeError &e) {
        platform::MsgBox(e.Description, platform::vbExclamation, {}, this);
        return;
    }
    dialogs::rememberFolderOf(filename);
    resetZoom();
    loadWorkspacePicture(picture);
}

// Without a picture on the clipboard only the zoom is reset; a picture that cannot be
// taken changes nothing and is told.
void Form1::m_einfuegen_Click() {
    try {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasImage()) {
            resetZoom();
            return;
        }
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        if (picture.isNull())
            throw platform::RuntimeError(
                imaging::ErrInvalidPicture,
                QStringLiteral("Das Bild in der Zwischenablage lässt sich nicht lesen (leer, "
                               "beschädigt oder zu groß)."));
        QImage ready = imaging::toWorkspacePicture(picture);
        resetZoom();
        loadWorkspacePicture(std::move(ready));
    } catch (const platform::RuntimeError &e) {
        platform::MsgBox(PasteErrorText + e.Description, platform::vbExclamation, {}, this);
    } catch (const std::exception &e) {
        platform::MsgBox(PasteErrorText + QString::fromLocal8Bit(e.what()), platform::vbExclamation,
                         {}, this);
    }
}

// Every file is read in list order; the last readable one stays. Those that cannot be read
// are named in one message.
void Form1::picImage_OLEDragDrop(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return;
    QImage last;
    QStringList unreadable;
    for (const QUrl &url : data->urls()) {
        try {
            last = imaging::LoadPicture(url.isLocalFile() ? url.toLocalFile() : url.toString());
        } catch (const platform::RuntimeError &e) {
            unreadable << e.Description;
        }
    }
    if (!last.isNull())
        loadWorkspacePicture(last);
    if (!unreadable.isEmpty())
        platform::MsgBox(unreadable.join(u'\n'), platform::vbExclamation, {}, this);
}
