#include "WapUpload.h"

#include "AdBanner.h"
#include "BmpFile.h"
#include "DesktopNotification.h"
#include "FtpConnection.h"
#include "JpegFile.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "Printer.h"
#include "ProgramFiles.h"
#include "QrCode.h"
#include "RuntimeError.h"
#include "Settings.h"
#include "UserFolders.h"
#include "WapDef.h"
#include "cDIBSection.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <optional>
#include <thread>

namespace wap {

namespace {

constexpr std::int16_t ftpPort = 21;
constexpr std::int32_t binaryTransfer = 0;
constexpr int shownModule = 4; // pixels per QR module in the report box

// Restores the normal pointer however the command ends.
struct BusyPointer {
    BusyPointer() { platform::setScreenMousePointer(platform::vbArrowHourglass); }
    ~BusyPointer() { platform::setScreenMousePointer(platform::vbDefault); }
};

// The outcome of the component calls on the transfer thread.
struct TransferOutcome {
    std::optional<platform::FtpError> error;
    platform::FtpTiming timing;
};

QString stageText(platform::FtpStage stage, std::int64_t accepted, std::int64_t total) {
    const QString bytes = QStringLiteral("\n%1 von %2 Bytes beim Server angekommen");
    switch (stage) {
    case platform::FtpStage::Connecting:
        return QStringLiteral("Verbindung zum FTP-Server wird hergestellt …");
    case platform::FtpStage::LoggingIn:
        return QStringLiteral("Anmeldung am FTP-Server …");
    case platform::FtpStage::Sending:
        return QStringLiteral("Das Bild wird übertragen …") + bytes.arg(accepted).arg(total);
    case platform::FtpStage::Confirming:
        return QStringLiteral("Warten auf die Bestätigung des Servers …") +
               bytes.arg(accepted).arg(total);
    case platform::FtpStage::Done:
        break;
    }
    return QStringLiteral("Der Server hat das Bild gespeichert.");
}

// Whole percent of what the server has taken; the last one only with its confirmation.
int shownPercent(platform::FtpStage stage, std::int64_t accepted, std::int64_t total) {
    if (stage == platform::FtpStage::Done)
        return 100;
    return total > 0 ? int(std::min<std::int64_t>(99, accepted * 100 / total)) : 0;
}

void showError(QWidget *owner, const QString &text, const QString &details) {
    platform::MsgBox({text, platform::vbCritical, QStringLiteral("Fehler"), {}, details, 0}, owner);
}

void copyAddress(const QString &address) {
    QGuiApplication::clipboard()->setText(address);
}

} // namespace

WapUpload::WapUpload()
    : m_encoder([](const QString &bmp, const QString &jpeg, int quality, QString *error) {
          return platform::BmpToJpeg(bmp, jpeg, quality, error);
      }),
      m_createConnection([] { return std::make_unique<platform::FtpConnection>(); }) {}

void WapUpload::UploadToWap(QWidget *owner, const QImage &surface) {
    if (m_running)
        return;
    m_running = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_running};

    if (platform::MsgBox(askText, platform::vbOKCancel, askTitle, owner) != platform::vbOK)
        return;
    QElapsedTimer clock;
    clock.start();
    std::optional<BusyPointer> busy(std::in_place);
    try {
        const WapLines lines = readWapDefFile(platform::findProgramFile(QStringLiteral("wap.def")));
        const QString remoteFolder = settings::readUploadFolder();
        if (!settings::isUploadFolder(remoteFolder))
            throw platform::RuntimeError(
                0, QStringLiteral("„%1“ ist kein gültiger Ordner auf dem Server. Bitte unter "
                                  "„Einstellungen…“, Seite „Upload“, berichtigen.")
                       .arg(remoteFolder));
        const QString remoteName = nextRemoteName();
        QString error;
        const QString folder = platform::privateCacheFolder(&error);
        if (folder.isEmpty())
            throw platform::RuntimeError(0, error);
        QElapsedTimer encoding;
        encoding.start();
        const QString jpegPath = writeJpeg(surface, folder);
        const double encodeSeconds = encoding.nsecsElapsed() / 1e9;
        transfer(owner, remoteName, remoteFolder, jpegPath, lines);
        m_timing.encode = encodeSeconds;
        busy.reset();

        // Only a web address is handed to the browser; the line could name anything.
        if (isWebAddress(servicePage(lines)))
            QDesktopServices::openUrl(QUrl(servicePage(lines)));
        const QString address = pictureAddress(lines, remoteName);
        // Ready to paste into a message to the phone, and again from the notification.
        copyAddress(address);
        platform::notifyDesktop(
            QStringLiteral("Bild übertragen"), address,
            {{QStringLiteral("Adresse kopieren"), [address] { copyAddress(address); }}});
        const platform::QrCode code = platform::encodeQrCode(address);
        m_timing.total = clock.nsecsElapsed() / 1e9;
        if (platform::MsgBox(doneText(address), platform::vbYesNo, doneTitle, owner,
                             platform::qrCodeImage(code, shownModule)) != platform::vbYes)
            return;
        const QString printError = platform::printPage(printedLines(address), 12, code);
        if (!printError.isEmpty())
            throw platform::RuntimeError(0, printError);
    } catch (const platform::RuntimeError &e) {
        busy.reset();
        showError(owner, e.Description, e.Details);
    } catch (const platform::FtpError &e) {
        busy.reset();
        // The user chose to stop; there is nothing to report.
        if (!e.cancelled())
            showError(owner, e.description(), e.details());
    }
}

// The picture as tmp.jpg through tmp.bmp. A stale tmp.jpg goes first, so a failed conversion
// can never send the picture of an earlier run.
QString WapUpload::writeJpeg(const QImage &surface, const QString &folder) {
    const QString bmpPath = folder + QStringLiteral("/tmp.bmp");
    const QString jpegPath = folder + QStringLiteral("/tmp.jpg");
    if (QFile::exists(jpegPath) && !QFile::remove(jpegPath))
        throw platform::RuntimeError(
            75, QStringLiteral("Die alte Datei „%1“ kann nicht gelöscht werden.").arg(jpegPath));
    cDIBSection picture;
    picture.CreateFromPicture(surface);
    QString error;
    if (!writeBmpFile(bmpPath, picture, &error))
        throw platform::RuntimeError(75, error);
    const bool converted =
        m_encoder && m_encoder(bmpPath, jpegPath, settings::readJpegQuality(), &error);
    const bool removed = QFile::remove(bmpPath) || !QFile::exists(bmpPath);
    if (!converted || QFileInfo(jpegPath).size() <= 0)
        throw platform::RuntimeError(
            0, QStringLiteral("Das Bild konnte nicht ins JPEG-Format umgewandelt "
                              "werden.") +
                   (error.isEmpty() ? QString() : u'\n' + error));
    if (!removed)
        throw platform::RuntimeError(
            75, QStringLiteral("Die Datei „%1“ kann nicht gelöscht werden.").arg(bmpPath));
    return jpegPath;
}

// The component calls run on a thread of their own so the windows keep repainting. The progress
// dialog with "Abbrechen" appears after the delay however far the transfer has come, and
// names its stage: a server that is slow to answer looks different from one slow to take bytes.
void WapUpload::transfer(QWidget *owner, const QString &remoteName, const QString &remoteFolder,
                         const QString &jpegPath, const WapLines &lines) {
    using platform::FtpStage;
    std::unique_ptr<platform::FtpConnection> connection = m_createConnection();
    const QString password = settings::readWapPassword();
    const qint64 size = QFileInfo(jpegPath).size();
    std::atomic<std::int64_t> accepted{0};
    std::atomic<FtpStage> stage{FtpStage::Connecting};
    TransferOutcome outcome;
    QEventLoop loop;
    bool finished = false;
    connection->setProgressHandler([&](std::int64_t bytes, std::int64_t) { accepted = bytes; });
    connection->setStageHandler([&](FtpStage reached) { stage = reached; });

    std::thread worker([&] {
        try {
            connection->CONNECT(lines[Host], ftpPort, lines[Account], password);
            connection->setConnectionMode(lines[Mode]);
            connection->TransferType(binaryTransfer);
            connection->setRemoteFolder(remoteFolder);
            connection->PutFile(remoteName, jpegPath);
            outcome.timing = connection->lastTiming();
            connection->DISCONNECT();
        } catch (const platform::FtpError &e) {
            outcome.error = e;
        }
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });

    QProgressDialog progress(stageText(stage, 0, size), QStringLiteral("Abbrechen"), 0, 100, owner);
    progress.setWindowTitle(askTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { connection->Cancel(); });
    const auto update = [&] {
        // Also a dialog cancelled without its button (Esc, closed by the window manager).
        if (progress.wasCanceled()) {
            connection->Cancel();
            return;
        }
        progress.setLabelText(stageText(stage, accepted, size));
        progress.setValue(shownPercent(stage, accepted, size));
    };
    // Shown by its own timer: the dialog's estimate would wait while nothing moves.
    QTimer::singleShot(m_progressDelay, &progress, [&] {
        update();
        if (!finished && !progress.wasCanceled())
            progress.show();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, update);
    poll.start(50);
    // Also ends when the program quits; the transfer then stops instead of holding the exit.
    loop.exec();
    if (!finished)
        connection->Cancel();
    worker.join();
    poll.stop();
    update();
    progress.hide();

    if (outcome.error)
        throw *outcome.error;
    m_timing.connect = outcome.timing.connect;
    m_timing.transfer = outcome.timing.transfer;
}

} // namespace wap
