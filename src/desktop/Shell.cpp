#include "Shell.h"

#include "MessageBox.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {

namespace {

UrlOpener &urlOpener() {
    static UrlOpener opener;
    return opener;
}

ProgramStarter &programStarter() {
    static ProgramStarter starter;
    return starter;
}

} // namespace

bool OpenAddress(const QUrl &url) {
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

void setProgramStarter(ProgramStarter starter) {
    programStarter() = std::move(starter);
}

bool isOpenableAddress(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool ShellOpen(const QString &address, QWidget *owner) {
    // Nothing to open, as the desktop would do with an empty address.
    if (address.trimmed().isEmpty())
        return false;
    if (!isOpenableAddress(address)) {
        // A file or program address could run something on the user's machine.
        MsgBox(QStringLiteral("Diese Adresse wird nicht geöffnet: „%1“\nNur Web- und "
                              "E-Mail-Adressen (http, https, mailto) werden geöffnet.")
                   .arg(address),
               vbExclamation, {}, owner);
        return false;
    }
    OpenAddress(QUrl(address.trimmed(), QUrl::StrictMode));
    return true;
}

// A folder the program names itself, never one from outside input, so no address check.
bool OpenFolder(const QString &folder) {
    return !folder.isEmpty() && OpenAddress(QUrl::fromLocalFile(folder));
}

bool StartProgram(const QString &path) {
    if (programStarter())
        return programStarter()(path);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {});
}

} // namespace platform
