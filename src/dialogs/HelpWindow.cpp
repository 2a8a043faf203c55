/*
 * Shows the shipped HTML help in a text browser window that belongs to its owner. showTopic finds
 * the page file, reuses the owner's existing help window or makes a new one that deletes itself on
 * close, and records the page's folder in m_folder. followLink then uses that folder to decide
 * whether a clicked link stays in the browser or goes to the desktop.
 */
#include "HelpWindow.h"

#include "MessageBox.h"
#include "ProgramFiles.h"
#include "Shell.h"

#include <QFileInfo>
#include <QIcon>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quilma-Hilfe"));
    setWindowIcon(QIcon(QStringLiteral(":/quilma.svg")));
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Every link comes to followLink, which decides where it may go.
    txtHelp->setOpenLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(txtHelp);
    // The window size follows the font: 45 by 40 line heights.
    const int line = fontMetrics().height();
    resize(45 * line, 40 * line);
    connect(txtHelp, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
}

HelpWindow *HelpWindow::showTopic(const QString &topic, QWidget *owner) {
    // Without a '#', hash is -1 and left() takes the whole topic, so "page.htm" and "page.htm#x"
    // find the same file; only the second sets a fragment.
    const qsizetype hash = topic.indexOf(u'#');
    const QString path = platform::findProgramFile(QStringLiteral("help/") + topic.left(hash));
    if (path.isEmpty())
        return nullptr;
    QUrl page = QUrl::fromLocalFile(path);
    if (hash >= 0)
        page.setFragment(topic.mid(hash + 1));

    // Only a direct child of the owner is reused; without an owner a new window is made on every
    // call.
    auto *window =
        owner ? owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new HelpWindow(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set on every call, because followLink compares each clicked page against this folder.
    window->m_folder = QFileInfo(path).absolutePath();
    window->txtHelp->setSource(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void HelpWindow::followLink(const QUrl &link) {
    // Relative links resolve against the page shown, so "b.htm" clicked on help/a.htm means
    // help/b.htm.
    const QUrl target = txtHelp->source().resolved(link);
    // The help's own pages, and nothing else of the machine, are shown here.
    const QFileInfo page(target.toLocalFile());
    // Only existing files directly in the help folder qualify; a file in a subfolder or a missing
    // file falls through to the address checks.
    if (target.isLocalFile() && page.isFile() && page.absolutePath() == m_folder) {
        txtHelp->setSource(target);
        return;
    }
    const QString address = target.toString();
    // Anything but a web or mail address is refused, with ShellOpen's message.
    if (!platform::isOpenableAddress(address)) {
        platform::ShellOpen(address, this);
        return;
    }
    if (!platform::OpenAddress(target))
        platform::MsgBox(QStringLiteral("Die Adresse „%1“ konnte nicht geöffnet werden: Es ist "
                                        "kein Webbrowser oder E-Mail-Programm eingerichtet, oder "
                                        "es ließ sich nicht starten.")
                             .arg(address),
                         platform::vbExclamation, {}, this);
}
