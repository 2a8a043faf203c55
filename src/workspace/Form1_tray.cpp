/*
 * Builds the help menu and routes help, info, settings and capture requests from the main window,
 * the editor and the tray to one set of handlers. Handlers reached from the tray give their
 * dialogs no owner while the main window is hidden. The settings dialog is kept to one instance
 * through m_settings, and it deletes itself when closed. Capture requests from outside are dropped
 * while another capture is under way, so that selections and countdowns never overlap.
 */
#include "Form1.h"

#include "CaptureKey.h"
#include "Countdown.h"
#include "FormCap.h"
#include "HelpWindow.h"
#include "SettingsDialog.h"
#include "frmAbout.h"
#include "frmFullScr.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {
const QString HelpTopic = QStringLiteral("quilma.htm");
}

void Form1::buildHelpMenu() {
    mh_hilfe = menuBar()->addMenu(QStringLiteral("&?"));
    // F1 opens the same help topic as the menu entry.
    m_hilfe = mh_hilfe->addAction(QStringLiteral("&Hilfe"), this, &Form1::m_hilfe_Click);
    m_hilfe->setShortcut(Qt::Key_F1);
    mh_hilfe->addSeparator();
    m_info = mh_hilfe->addAction(QStringLiteral("&Info"), this, &Form1::m_info_Click);
}

// The editor's "&Hilfe" and "&Info" are the same as the main window's.
void Form1::connectEditorHelp() {
    connect(m_formCap.get(), &FormCap::helpRequested, this, &Form1::m_hilfe_Click);
    // The about box is owned by the editor here, so it stands over the window that asked for it.
    connect(m_formCap.get(), &FormCap::infoRequested, this,
            [this] { frmAbout::showModal(m_formCap.get()); });
}

void Form1::m_hilfe_Click() {
    HelpWindow::showTopic(HelpTopic, this);
}

void Form1::m_info_Click() {
    frmAbout::showModal(this);
}

void Form1::mnuInfo_Click() {
    // From the tray the main window may be hidden: the box then stands on its own.
    frmAbout::showModal(isVisible() ? this : nullptr);
}

void Form1::captureRequested(bool last, int delaySeconds) {
    // Selection shown, a modal widget active or a countdown running all mean a capture is already
    // in progress.
    if (frmFullScr::instance().isVisible() || QApplication::activeModalWidget() ||
        (countdown() && countdown()->running()))
        return;
    // A positive delay hands the last-or-fresh choice to the countdown, which makes the same
    // choice again when it elapses.
    if (delaySeconds > 0)
        startDelayedCapture(delaySeconds, last);
    else if (last)
        mnuCaptureLast_Click();
    else
        mnuCapture_Click();
}

void Form1::m_einstellungen_Click() {
    openSettings(this);
}

void Form1::mnuSettings_Click() {
    openSettings(isVisible() ? this : nullptr);
}

// One dialog at a time: a second request brings the open one forward.
void Form1::openSettings(QWidget *owner) {
    if (m_settings) {
        m_settings->raise();
        m_settings->activateWindow();
        return;
    }
    auto *dialog = new SettingsDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_settings = dialog;
    // A new capture size resizes the frame at once; a new capture key is listened for again.
    connect(dialog, &SettingsDialog::captureSizeChanged, this, [this] { sizeCaptureFrame(); });
    connect(dialog, &SettingsDialog::captureKeyChanged, this,
            [this] { listenForCaptureKey(*this); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
