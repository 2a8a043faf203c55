// Getting the picture out of the editor: as a JPEG file or on the clipboard.
#include "FormCap.h"

#include "CD_File.h"
#include "JpegFile.h"
#include "MessageBox.h"
#include "PictureBox.h"
#include "RuntimeError.h"
#include "SaveName.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

void FormCap::SaveAsJpeg() {
    CD_File::FileName = QStringLiteral("*.jpg");
    CD_File::DialogTitle = QStringLiteral("Bild speichern");
    CD_File::Filter = QStringLiteral("JPEG Bild | *.jpg");
    try {
        CD_File::ShowSave();
    } catch (const platform::RuntimeError &error) {
        if (error.Number != CD_File::CancelErrorNumber)
            platform::MsgBox(error.Description, platform::vbOKOnly, {}, this);
        return;
    }
    // Without the cancel error a cancelled dialog returns quietly; "*.jpg" is no file.
    if (CD_File::APIReturn != 1)
        return;
    // A name the user picked or typed is theirs to replace; one the extension rule made up is
    // not, when a file of that name is already there.
    const QString target = jpegFileName(CD_File::FileName);
    if (target != CD_File::FileName && QFileInfo::exists(target) &&
        platform::MsgBox({QStringLiteral("Die Datei „%1“ gibt es schon.\nSoll sie ersetzt werden?")
                              .arg(QFileInfo(target).fileName()),
                          platform::vbYesNo | platform::vbExclamation,
                          QStringLiteral("Bild speichern"),
                          {},
                          target,
                          platform::vbNo},
                         this) != platform::vbYes)
        return;
    // Encoded straight from the surface into the target's folder and renamed into place:
    // no bitmap beside it, and an existing file stays whole when the save fails.
    QString error;
    if (!platform::writeJpegFile(platform::constViewOf(picS->image()), target,
                                 platform::JpegQuality, &error))
        platform::MsgBox(error, platform::vbOKOnly, {}, this);
}

void FormCap::m_copy_Click() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picS->image());
}
