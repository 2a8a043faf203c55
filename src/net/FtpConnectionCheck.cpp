/*
 * Runs a one-off FTP login-and-write check on a worker thread and reports the German result
 * through finished() on the object's own thread. Each start() makes a new shared cancel flag that
 * the worker and its queued reply both hold. cancel() sets that run's flag, so the reply is
 * dropped even if a later start() has already made a new flag. m_running is set by start() and
 * cleared by cancel() or by the queued reply. The destructor cancels and then joins, so the worker
 * never outlives the object.
 */
#include "FtpConnectionCheck.h"

#include "FtpTransport.h"

#include <QMetaObject>
#include <QRandomGenerator>

namespace platform {

FtpConnectionCheck::FtpConnectionCheck(QObject *parent) : QObject(parent) {}

FtpConnectionCheck::~FtpConnectionCheck() {
    // Setting the flag first makes curl's progress callback abort the probe, which shortens the
    // join below.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

QString FtpConnectionCheck::probeName() {
    QString name = QStringLiteral("quilma-probe-");
    // bounded(26) yields 0..25 added to 'a', e.g. 2 gives 'c'; twelve letters make a clash with an
    // existing file very unlikely.
    for (int i = 0; i < 12; ++i)
        name += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return name + QStringLiteral(".tmp");
}

void FtpConnectionCheck::start(const FtpRequest &request, const QString &directory) {
    // m_running stays true until the queued reply arrives or cancel() runs, so a second click
    // during a check does nothing.
    if (m_running)
        return;
    // A cancelled run's thread may still be inside probe(). Assigning to a joinable std::thread
    // calls std::terminate, so this waits for it first.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    // Each run gets its own flag. Cancelling an old run leaves its flag set for good, so its late
    // reply stays suppressed while a newer run uses a fresh flag.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancelled;
    m_worker = std::thread([this, request, directory, cancelled] {
        bool ok = false;
        QString message;
        const QString server =
            QStringLiteral("%1:%2").arg(request.address.host).arg(request.address.port);
        const QString folder = directory.isEmpty()
                                   ? QStringLiteral("der Anmeldeordner")
                                   : QStringLiteral("der Ordner „%1“").arg(directory);
        try {
            const QString name = probeName();
            // Every failure, including cancellation and a module that cannot load, arrives as
            // FtpError, so ok becomes true only after a full store and delete.
            const auto result = createFtpTransport()->probe(request, directory, name, *cancelled);
            ok = true;
            message = QStringLiteral("Verbindung in Ordnung: Anmeldung bei %1 als „%2“ gelungen, "
                                     "%3 ist beschreibbar.")
                          .arg(server, request.account, folder);
            // Only here can the answer go either way; the user should know which it took.
            if (request.mode == FtpMode::TlsIfOffered)
                message += result.secured
                               ? QStringLiteral(" Die Verbindung ist verschlüsselt (TLS).")
                               : QStringLiteral(" Der Server bietet kein TLS an: Passwort und "
                                                "Bilder gehen unverschlüsselt über das Netz.");
            // The login and write still succeeded here, so ok stays true and the note only asks
            // the user to remove the file.
            if (result.left)
                message += QStringLiteral(" Die Probedatei „%1“ ließ sich aber nicht löschen; "
                                          "bitte entfernen Sie sie von Hand.")
                               .arg(name);
        } catch (const FtpError &e) {
            message = e.description();
        }
        // With `this` as context, the lambda runs on the object's thread, so m_running and the
        // signal are touched only there.
        QMetaObject::invokeMethod(
            this,
            [this, ok, message, cancelled] {
                // A cancelled run emits nothing, matching cancel()'s promise; m_running was
                // already cleared by cancel().
                if (*cancelled)
                    return;
                m_running = false;
                emit finished(ok, message);
            },
            Qt::QueuedConnection);
    });
}

// This only raises the flag; the worker keeps running until curl next polls it, and the destructor
// or the next start() joins it.
void FtpConnectionCheck::cancel() {
    if (m_cancel)
        *m_cancel = true;
    m_running = false;
}

} // namespace platform
