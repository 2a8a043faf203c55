// The webcam preview of the main window and its snapshot.

#include "Form1.h"

#include "CommandButton.h"
#include "MessageBox.h"
#include "PictureArea.h"
#include "Screen.h"
#include "Settings.h"
#include "Webcam.h"
#include "chameleonButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTimer>

void Form1::buildWebcam() {
    // Stored disabled; the preview enables and shows it.
    cmdStop = makeCommandButton(QStringLiteral("cmdStop"),
                                commandButtonProperties(QStringLiteral("&Stop/Foto"), false),
                                centralWidget());
    cmdStop->setGeometry(platform::twipsToPixels(6600, 45, 1215, 375));
    cmdStop->hide();
    connect(cmdStop, &chameleonButton::Click, this, &Form1::cmdStop_Click);

    tmrMain = new QTimer(this);
    tmrMain->setInterval(200);
    connect(tmrMain, &QTimer::timeout, this, &Form1::tmrMain_Timer);
}

// Without a camera the preview does not start: the program says so instead of showing an
// empty picture area every 200 ms.
void Form1::cmdStart_Click() {
    if (!m_webcam)
        m_webcam = std::make_unique<platform::Webcam>();
    QString reason;
    if (!m_webcam->start(settings::readWebcamSource(), &reason)) {
        // GStreamer's own words are English and technical: behind the box's details.
        platform::MsgBox(
            {QStringLiteral("Keine Kamera gefunden."), platform::vbExclamation, {}, {}, reason, 0});
        return;
    }
    cmdStart->setEnabled(false);
    cmdStop->show();
    cmdStop->setEnabled(true);
    QCoreApplication::processEvents();
    tmrMain->start();
}

// Frames go straight to the picture area; the clipboard stays the user's during the
// preview. Zoom, scroll ranges, label and picsav stay as they are.
void Form1::tmrMain_Timer() {
    if (!m_webcam)
        return;
    const QImage frame = m_webcam->takeFrame();
    if (!frame.isNull())
        picImage->setPicture(frame);
}

void Form1::cmdStop_Click() {
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
    cmdStop->hide();
    tmrMain->stop();
    QCoreApplication::processEvents();
    if (m_webcam)
        m_webcam->stop();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picImage->picture());
    m_einfuegen_Click();
}
