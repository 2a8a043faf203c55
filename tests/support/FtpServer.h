#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A loopback FTP server (tests/support/ftp_server.py) in a process of its own with a fresh
// root folder. Accounts "user"/"pass" (may write), "lesen"/"pass" (may only read) and
// "ablage"/"pass" (may store, not delete).
class FtpServer {
public:
    enum Mode { Plain, Tls, Slow, Full, Silent };
    explicit FtpServer(Mode mode = Plain);
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "127.0.0.1:port", as wap.def names it.
    QString host() const;
    QString root() const { return m_root.path(); }
    // The certificate the TLS server shows (PEM), to be trusted by the client.
    QString certificateFile() const { return m_certs.path() + QStringLiteral("/cert.pem"); }
    // Ends the server at once, as a crash would.
    void kill();

private:
    QTemporaryDir m_root;
    QTemporaryDir m_certs;
    QProcess m_process;
    int m_port = 0;
};
