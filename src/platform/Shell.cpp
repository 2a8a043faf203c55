/*
 * Opens web and mail addresses, local folders and help pages through the desktop, and starts
 * programs. The opener and the starter are hooks kept in function-local statics, so a set hook
 * serves every later call, and an empty hook falls back to QDesktopServices or QProcess. ShellOpen
 * alone checks the address and tells the user in a message box why it refused one.
 */
#include "Shell.h"

#include "MessageBox.h"
#include "ProgramFiles.h"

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

bool openUrl(const QUrl &url) {
    // A set opener replaces the desktop entirely, and its result is returned as it is.
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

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
    // A mailto address has no host, so it needs a recipient in its path instead: "mailto:" alone
    // is refused.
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
    // ShellOpen returns true once the address passes the check, whether or not anything actually
    // opened it.
    openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
    return true;
}

// A folder the program names itself, never one from outside input, so no address check.
bool OpenFolder(const QString &folder) {
    return !folder.isEmpty() && openUrl(QUrl::fromLocalFile(folder));
}

bool StartProgram(const QString &path) {
    // The starter hook also receives an empty path; only the QProcess fallback refuses one.
    if (programStarter())
        return programStarter()(path);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {});
}

void HtmlHelp(const QString &topic) {
    // The topic "index.html#start" looks up help/index.html and opens it at the fragment "start";
    // without a '#', indexOf gives -1 and left(-1) keeps the whole topic.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString path = findProgramFile(QStringLiteral("help/") + topic.left(hash));
    if (path.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    openUrl(url);
}

} // namespace platform
