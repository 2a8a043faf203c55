/*
 * Runs the file dialog from the module's global variables and writes the result back into them in
 * the dialog API's buffer form. Filter text and chosen files pass through NUL-separated strings:
 * BuildApiFilter packs the filter, fileBuffer packs the answer, and TrimAtNull turns that buffer
 * into the FileName value.
 */
#include "CD_File.h"

#include "FileChooser.h"
#include "RuntimeError.h"

#include <QFileInfo>

namespace CD_File {

void ShowSave() {
    ShowFileDialog(2);
}

void ShowFileDialog(std::int16_t mode) {
    if (mode != 1 && mode != 2)
        return;
    // Both results are cleared on each call, so a dialog closed without a file leaves APIReturn at
    // 0.
    APIReturn = 0;
    ExtendedError = 0;

    dialogs::FileRequest request;
    request.mode = mode == 1 ? dialogs::FileDialogMode::Open : dialogs::FileDialogMode::Save;
    request.owner = hWndOwner;
    request.title = DialogTitle;
    request.folder = InitDir;
    request.fileName = FileName;
    request.nameFilters = dialogs::qtNameFilters(BuildApiFilter(Filter));
    // FilterIndex counts from 1; 0 or less selects the first filter.
    request.filterIndex = std::max(0, FilterIndex - 1);
    request.defaultSuffix = DefaultExt;
    request.flags = Flags;
    const dialogs::FileAnswer answer = dialogs::runFileDialog(request);

    const QString buffer = fileBuffer(answer.files);
    // MaxFileSize counts the closing NUL: "/tmp/a.txt" makes an 11-character buffer, so
    // MaxFileSize 10 fails and 11 passes.
    if (answer.accepted && (MaxFileSize < 1 || buffer.size() <= MaxFileSize)) {
        APIReturn = 1;
        FileName = TrimAtNull(buffer);
        // Only a single chosen file gets a title.
        FileTitle =
            answer.files.size() == 1 ? QFileInfo(answer.files.first()).fileName() : QString();
        return;
    }
    if (answer.accepted) {
        ExtendedError = dialogs::FNERR_BUFFERTOOSMALL;
        throw platform::RuntimeError(BufferErrorNumber, QStringLiteral("Buffer to small"));
    }
    // Without a file the call raises an error only when CancelError is set; otherwise it returns
    // quietly.
    if (CancelError)
        throw platform::RuntimeError(CancelErrorNumber, QStringLiteral("Cancel was selected."));
}

QString BuildApiFilter(const QString &text) {
    QString filter = text;
    filter.replace(u'|', QChar(0));
    // Example: "a|b" becomes a, NUL, b, and two NULs are appended; an empty text becomes just two
    // NULs.
    while (!filter.endsWith(QString(2, QChar(0))))
        filter += QChar(0);
    return filter;
}

QString TrimAtNull(const QString &text) {
    const qsizetype pair = text.indexOf(QString(2, QChar(0)));
    // For several files, "/tmp", NUL, "a", NUL, "b", NUL, NUL becomes "/tmp a b".
    if (pair >= 0)
        return text.left(pair).replace(QChar(0), u' ');
    // Without any NUL, left(-1) returns the whole text.
    return text.left(text.indexOf(QChar(0)));
}

QString fileBuffer(const QStringList &files) {
    if (files.size() == 1)
        return files.first() + QChar(0);
    if (files.isEmpty())
        return QString(QChar(0));
    // The folder is taken from the first file alone.
    QString buffer = QFileInfo(files.first()).absolutePath() + QChar(0);
    for (const QString &file : files)
        buffer += QFileInfo(file).fileName() + QChar(0);
    return buffer + QChar(0);
}

} // namespace CD_File
