/*
 * Makes one process per user the primary: the process that takes the lock file first also serves a
 * local socket, and later starts write a one-word request to that socket. The primary turns each
 * request into showRequested or captureRequested and then closes the client. notifyPrimary keeps
 * retrying the connection until its deadline, because the primary may not be listening yet. The
 * lock and the socket share a base path in the user's runtime folder.
 */
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace platform {

namespace {
const QByteArray ShowRequest = "show\n";
const QByteArray CaptureRequest = "capture\n";
} // namespace

QString userRuntimeDir() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        // The fallback folder is named after the user id, so each user gets their own, with access
        // for the owner only.
        dir = QDir::tempPath() + QStringLiteral("/quilma-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent) {
    const QString base = userRuntimeDir() + QLatin1Char('/') + name;
    m_socketPath = base + QStringLiteral(".sock");
    m_lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // A lock left by a process that died is taken over by tryLock.
    m_lock->setStaleLockTime(0);
    // tryLock(0) does not wait: while a primary runs, this instance stays secondary with no
    // server, and only notifyPrimary is of use.
    if (!m_lock->tryLock(0))
        return;

    m_primary = true;
    QLocalServer::removeServer(m_socketPath); // a socket left by a killed instance
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the user who runs the program.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray request = client->readAll();
                // Requests are matched on the word without its newline, so "show" and "show\n"
                // both count; any other text is ignored, and the client is disconnected either
                // way.
                if (request.startsWith(ShowRequest.trimmed()))
                    emit showRequested();
                else if (request.startsWith(CaptureRequest.trimmed()))
                    emit captureRequested();
                client->disconnectFromServer();
            });
            // Each client deletes itself once disconnected, instead of living on as long as the
            // server does.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    if (!m_server->listen(m_socketPath))
        qWarning("quilma: kann den Instanz-Socket %s nicht öffnen: %s", qPrintable(m_socketPath),
                 qPrintable(m_server->errorString()));
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::notifyPrimary(int timeoutMs, Request request) {
    // The primary may still be starting up: keep trying until it listens.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // Every wait uses the time left on the one deadline, so the whole exchange stays within
        // timeoutMs.
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(request == Request::Capture ? CaptureRequest : ShowRequest);
            socket.waitForBytesWritten(int(deadline.remainingTime()));
            // Waiting for the primary to close the connection gives it time to read the request;
            // true is returned once connected, whatever these waits report.
            socket.waitForDisconnected(int(deadline.remainingTime()));
            return true;
        }
        // A 50 ms pause between tries, so a primary that is not yet listening is polled at
        // intervals rather than in a tight loop.
        QThread::msleep(50);
    }
    return false;
}

} // namespace platform
