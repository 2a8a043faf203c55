/*
 * Builds and runs the program's file dialog from a FileRequest and reports the outcome as a
 * FileAnswer. runFileDialog first resolves the start folder, which is the given one, the one
 * remembered in settings, or the current one. It then hands the request either to a function
 * installed with setFileChooser or to showFileDialog, which builds a Qt dialog through
 * makeFileDialog and runs it modally. Windows filter texts become Qt name filters beforehand
 * through qtNameFilters, with each pattern rewritten to match regardless of case. startFolder and
 * rememberFolderOf share the last folder through settings, and both keep system folders out of it.
 */
#include "FileChooser.h"

#include "Settings.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace dialogs {
namespace {

// Icons and types from the kind of entry alone: Qt's own provider asks the MIME database,
// which reads a file whose name tells nothing, and a FIFO or /proc/kmsg never answers.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    // Describes an entry from its suffix alone, so "bild.png" reads "PNG-Datei", a file without a
    // suffix "Datei" and a directory "Ordner"; the file itself is never read.
    QString type(const QFileInfo &info) const override {
        if (info.isDir())
            return QStringLiteral("Ordner");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Datei") : suffix.toUpper() + "-Datei"_L1;
    }
};

// Function-local static holding the chooser given to setFileChooser; it starts empty, and
// runFileDialog tests it before every dialog.
FileChooser &injectedChooser() {
    static FileChooser chooser;
    return chooser;
}

// "*.JPG" as "*.[jJ][pP][gG]": the file system is case-sensitive, Windows patterns are not.
QString caseInsensitiveGlob(const QString &pattern) {
    QString glob;
    // Letters between '[' and ']' are copied as written, so an existing set keeps its meaning:
    // "*.[ab]x" becomes "*.[ab][xX]".
    bool inSet = false;
    for (const QChar c : pattern) {
        if (c == u'[')
            inSet = true;
        else if (c == u']')
            inSet = false;
        // Only letters with distinct lower and upper forms get a set; digits, punctuation and
        // caseless letters pass through unchanged.
        if (!inSet && c.isLetter() && c.toLower() != c.toUpper())
            glob += u'[' + c.toLower() + c.toUpper() + u']';
        else
            glob += c;
    }
    return glob;
}

// The dialog is owned by the unique_ptr and destroyed on return; on cancel the default answer, not
// accepted and without files, comes back.
FileAnswer showFileDialog(const FileRequest &request) {
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(request);
    FileAnswer answer;
    if (dialog->exec() != QDialog::Accepted)
        return answer;
    answer.accepted = true;
    answer.files = dialog->selectedFiles();
    // The chosen filter is found by its text in the request's list; a text not in the list gives
    // -1 from indexOf and is reported as index 0.
    answer.filterIndex =
        std::max<int>(0, request.nameFilters.indexOf(dialog->selectedNameFilter()));
    return answer;
}

} // namespace

// Blank pieces are dropped: "Bilder" with "*.bmp; *.GIF;" gives "Bilder (*.[bB][mM][pP]
// *.[gG][iI][fF])". With no patterns left the result is "Bilder ()".
QString qtNameFilter(const QString &description, const QString &patterns) {
    QStringList globs;
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts))
        if (!pattern.trimmed().isEmpty())
            globs << caseInsensitiveGlob(pattern.trimmed());
    return description + QStringLiteral(" (") + globs.join(u' ') + u')';
}

QStringList qtNameFilters(const QString &nulSeparated) {
    const QStringList parts = nulSeparated.split(QChar(0));
    QStringList filters;
    // Steps over description/pattern pairs: "Bilder", NUL, "*.bmp", NUL, "Alle", NUL, "*.*", NUL,
    // NUL yields two filters and stops at the empty part after them. A last description without a
    // pattern gets an empty one from value().
    for (qsizetype i = 0; i < parts.size() && !parts[i].isEmpty(); i += 2)
        filters << qtNameFilter(parts[i], parts.value(i + 1));
    return filters;
}

bool isSystemFolder(const QString &folder) {
    // The path is made absolute and cleaned first, so a relative path or "/tmp/../proc" is caught;
    // requiring the '/' keeps a folder such as "/procfs" out.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QLatin1StringView system : {"/proc"_L1, "/sys"_L1, "/dev"_L1})
        if (clean == system || clean.startsWith(system + u'/'))
            return true;
    return false;
}

QString startFolder(const QString &initDir) {
    // A given folder is used as it is, without checks.
    if (!initDir.isEmpty())
        return initDir;
    const QString last = settings::readLastFolder();
    if (!last.isEmpty() && !isSystemFolder(last) && QFileInfo(last).isDir())
        return last;
    return QDir::currentPath();
}

void rememberFolderOf(const QString &file) {
    const QString folder = QFileInfo(file).absolutePath();
    // An empty file name leaves the remembered folder unchanged.
    if (!file.isEmpty() && !isSystemFolder(folder))
        settings::writeLastFolder(folder);
}

FileAnswer runFileDialog(FileRequest request) {
    // The chooser, real or injected, receives the resolved start folder, so a test function sees
    // the folder the dialog would open in.
    request.folder = startFolder(request.folder);
    return injectedChooser() ? injectedChooser()(request) : showFileDialog(request);
}

std::unique_ptr<QFileDialog> makeFileDialog(const FileRequest &request) {
    auto dialog = std::make_unique<QFileDialog>(request.owner, request.title, request.folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // One provider is shared by every dialog; being static, it outlives each dialog that points to
    // it.
    static NameOnlyIconProvider iconProvider;
    dialog->setIconProvider(&iconProvider);
    // The descriptions already name their patterns; the rewritten patterns stay out of sight.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    const bool save = request.mode == FileDialogMode::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Multi-select takes precedence over must-exist; without either flag any name, existing or
    // not, can be chosen.
    if (request.flags & OFN_ALLOWMULTISELECT)
        dialog->setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & OFN_FILEMUSTEXIST)
        dialog->setFileMode(QFileDialog::ExistingFile);
    else
        dialog->setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation is on only when OFN_OVERWRITEPROMPT is set.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
        // An index outside the list selects an empty filter text.
        dialog->selectNameFilter(request.nameFilters.value(request.filterIndex));
    }
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

void setFileChooser(FileChooser chooser) {
    injectedChooser() = std::move(chooser);
}

} // namespace dialogs
