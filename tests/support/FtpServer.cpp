/*
 * Starts the Python FTP script as a child process, passing it the mode name, the temporary root
 * folder and, in TLS mode, a freshly made certificate and key. It then takes the first line the
 * script prints as the port. Any failed step leaves the port at 0, which isRunning() reports as
 * not running. The destructor kills the process, so it does not outlive the object.
 */
#include "FtpServer.h"

#include <QStringList>

namespace {

// A throw-away certificate for 127.0.0.1, valid for a day.
bool makeCertificate(const QString &folder) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   folder + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   folder + QStringLiteral("/cert.pem")});
    // Succeeds only when openssl ends within 20 seconds with exit status 0. A missing openssl, a
    // timeout or a failed run all give false.
    return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
}

} // namespace

FtpServer::FtpServer(Mode mode) {
    // Indexed by Mode, so the order must match the enum: Silent (4) picks "silent".
    static const char *const names[] = {"plain", "tls", "slow", "full", "silent"};
    QStringList arguments{QStringLiteral(QUILMA_TEST_SUPPORT_DIR "/ftp_server.py"),
                          QString::fromLatin1(names[mode]), m_root.path()};
    if (mode == Tls) {
        // Without a certificate the process is never started and m_port stays 0.
        if (!makeCertificate(m_certs.path()))
            return;
        arguments << certificateFile() << m_certs.path() + QStringLiteral("/key.pem");
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: the module is installed for it, not for others on the PATH.
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(5000))
        return;
    // Waits until a whole line is buffered. If nothing arrives within 10 seconds the loop ends,
    // and an empty read gives port 0.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    m_port = m_process.readLine().trimmed().toInt();
}

FtpServer::~FtpServer() {
    kill();
}

QString FtpServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void FtpServer::kill() {
    // Only a running process is killed; the wait lets it end before the object goes.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
