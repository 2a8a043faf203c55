/*
 * Implements the one-call open dialog on top of the dialogs file chooser: the caller's arguments
 * become a FileRequest, and the FileAnswer is written back into the same reference arguments. The
 * filter text passes through apiFilter and qtNameFilters on the way in, and the same NUL-split
 * text is used again on the way out to report the chosen filter's pair.
 */
#include "GCommonDialog.h"

#include "FileChooser.h"

#include <QFileInfo>

// Example: FileMustExist and ReadOnly with flags 0x62 give 0x1000 | 0x1 | 0x2 = 0x1003, because
// the hook and template bits 0x20 and 0x40 are cleared.
std::uint32_t GCommonDialog::openFlags(bool FileMustExist, bool MultiSelect, bool ReadOnly,
                                       bool HideReadOnly, std::uint32_t flags) {
    using namespace dialogs;
    return (FileMustExist ? OFN_FILEMUSTEXIST : 0) | (MultiSelect ? OFN_ALLOWMULTISELECT : 0) |
           (ReadOnly ? OFN_READONLY : 0) | (HideReadOnly ? OFN_HIDEREADONLY : 0) |
           (flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
}

QString GCommonDialog::apiFilter(const QString &Filter) {
    QString filter = Filter;
    // Example: "Bilder|*.bmp;*.gif" becomes "Bilder", NUL, "*.bmp;*.gif", NUL, NUL; the trailing
    // empty parts end the list for qtNameFilters.
    filter.replace(u'|', QChar(0)).replace(u':', QChar(0));
    return filter + QString(2, QChar(0));
}

bool GCommonDialog::VBGetOpenFileName(QString &Filename, QString &FileTitle, bool FileMustExist,
                                      bool MultiSelect, bool &ReadOnly, bool HideReadOnly,
                                      QString &Filter, std::int32_t &FilterIndex,
                                      const QString &InitDir, const QString &DlgTitle,
                                      const QString &DefaultExt, QWidget *Owner,
                                      std::uint32_t &flags) {
    APIReturn = 0;
    ExtendedError = 0;
    const QString converted = apiFilter(Filter);

    dialogs::FileRequest request;
    request.mode = dialogs::FileDialogMode::Open;
    request.owner = Owner;
    request.title = DlgTitle;
    request.folder = InitDir;
    request.fileName = Filename;
    request.nameFilters = dialogs::qtNameFilters(converted);
    // The caller's index is 1-based; 0 or a negative value falls back to the first filter.
    request.filterIndex = std::max(0, FilterIndex - 1);
    request.defaultSuffix = DefaultExt;
    request.flags = openFlags(FileMustExist, MultiSelect, ReadOnly, HideReadOnly, flags);
    const dialogs::FileAnswer answer = dialogs::runFileDialog(request);

    if (!answer.accepted || answer.files.isEmpty()) {
        Filename.clear();
        FileTitle.clear();
        flags = 0;
        FilterIndex = -1;
        Filter.clear();
        return false;
    }
    APIReturn = 1;
    // Several files come back as their folder, which is all the first NUL lets through.
    Filename = answer.files.size() == 1 ? answer.files.first()
                                        : QFileInfo(answer.files.first()).absolutePath();
    FileTitle = answer.files.size() == 1 ? QFileInfo(answer.files.first()).fileName() : QString();
    // flags report what the dialog ran with, that is, the caller's flags without their hook and
    // template bits.
    flags = request.flags;
    FilterIndex = answer.filterIndex + 1;
    // Splitting the same converted text maps the 0-based filter back to its pair: index 1 takes
    // parts 2 and 3.
    const QStringList parts = converted.split(QChar(0));
    Filter =
        parts.value(2 * answer.filterIndex) + QChar(0) + parts.value(2 * answer.filterIndex + 1);
    ReadOnly = flags & dialogs::OFN_READONLY;
    return true;
}
