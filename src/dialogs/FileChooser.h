#pragma once

// The file dialog behind CD_File and GCommonDialog: it takes the settings of one call and
// answers with the chosen files, or with nothing when the user cancelled.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace dialogs {

// Flags of the Windows dialog record that the program uses.
constexpr std::uint32_t OFN_READONLY = 0x1;
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
constexpr std::uint32_t OFN_ENABLEHOOK = 0x20;
constexpr std::uint32_t OFN_ENABLETEMPLATE = 0x40;
constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
// CommDlgExtendedError for a chosen path that does not fit the caller's buffer.
constexpr std::uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

enum class FileDialogMode { Open = 1, Save = 2 };

struct FileRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QWidget *owner = nullptr; // none: an unowned dialog
    QString title;            // empty: the dialog's own caption
    QString folder;           // where it opens
    QString fileName;         // text in the file name box
    QStringList nameFilters;  // as Qt writes them: "Bilder (*.bmp *.gif)"
    int filterIndex = 0;      // 0-based, shown first
    QString defaultSuffix;    // appended to a typed name without an extension
    std::uint32_t flags = 0;  // OFN_ flags
};

struct FileAnswer {
    bool accepted = false;
    QStringList files;   // absolute paths
    int filterIndex = 0; // 0-based, the filter the user ended on
};

// One description/pattern pair of a Windows filter text as a Qt name filter. Patterns are
// separated by ';' and matched regardless of case, so that "*.JPG" lists "urlaub.jpg";
// blanks around a pattern are not part of it.
QString qtNameFilter(const QString &description, const QString &patterns);
// The pairs of a filter text split at NULs (description, pattern, description, ...); a
// description without a pattern gets none, and an empty description ends the list.
QStringList qtNameFilters(const QString &nulSeparated);

// /proc, /sys, /dev and what lies below: their files block or never end when read.
bool isSystemFolder(const QString &folder);

// Where a dialog opens: the given folder, else the folder remembered last (when it still
// exists and is no system folder), else the current folder.
QString startFolder(const QString &initDir);
// Remembers the folder of a file that was saved or loaded, for the next dialog. Called
// after success only, so that a failed save into a bad place is not opened again.
void rememberFolderOf(const QString &file);

// Shows the dialog for the request; it opens in startFolder(request.folder).
FileAnswer runFileDialog(FileRequest request);

// The dialog itself (Qt's own, not the desktop's, so that it looks and behaves the same
// everywhere and can be driven by tests on a bare X server).
std::unique_ptr<QFileDialog> makeFileDialog(const FileRequest &request);

// Tests answer the dialog with a function; an empty function brings back the real dialog.
using FileChooser = std::function<FileAnswer(const FileRequest &)>;
void setFileChooser(FileChooser chooser);

} // namespace dialogs
