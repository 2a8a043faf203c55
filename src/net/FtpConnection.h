#pragma once

// The FTP client component the upload creates: connects, uploads one file and disconnects.
// Every failure throws FtpError with a German description and curl's own text as details.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {

class FtpTransport;

class FtpError : public std::runtime_error {
public:
    enum class Kind { Failed, Cancelled };
    explicit FtpError(const QString &description, Kind kind = Kind::Failed,
                      const QString &details = {})
        : std::runtime_error(description.toStdString()), m_description(description),
          m_details(details), m_kind(kind) {}
    // German, for the user; the details hold curl's text and the server's last reply.
    const QString &description() const { return m_description; }
    const QString &details() const { return m_details; }
    bool cancelled() const { return m_kind == Kind::Cancelled; }

private:
    QString m_description;
    QString m_details;
    Kind m_kind;
};

// TlsIfOffered: passive, over TLS when the server offers it, in the clear when it does not.
enum class FtpMode { Passive, Active, Tls, TlsIfOffered };

// Where a PutFile stands, as the progress dialog names it. Confirming: every byte is out,
// the server's word that it stored the file is still awaited.
enum class FtpStage { Connecting, LoggingIn, Sending, Confirming, Done };

// How a ConnectionMode text is read: blanks around it and case do not matter; empty means
// passive; "passive"/"passiv", "active"/"aktiv", "tls" (passive over explicit TLS) and
// "tls-wenn-möglich"/"tls-wenn-moeglich"/"tls-optional" (TLS when offered). Any other text is
// refused, so a typing error never silently changes how the password travels.
std::optional<FtpMode> ftpModeFromText(const QString &text);

// "name", "name:port", "[v6]" or "[v6]:port"; the port in the text overrides `port`.
// Nothing when the text names no host or a port outside 1..65535.
struct FtpAddress {
    QString host;
    int port = 21;
};
std::optional<FtpAddress> ftpAddressFromText(const QString &text, int port);

// Seconds spent while the last PutFile ran: up to the data transfer's start (connect, TLS,
// login, directory) and in the transfer itself.
struct FtpTiming {
    double connect = 0;
    double transfer = 0;
};

// Where and how a connection sends: everything its module needs for a request.
struct FtpRequest {
    FtpAddress address;
    QString account;
    QString password;
    FtpMode mode = FtpMode::Passive;
    bool text = false;
    int connectTimeout = 15;
    int stallTimeout = 30;
    QString caFile;
    // Where an upload stores, below the login's folder ("a/b"); empty: that folder.
    QString folder;
};

// The "FTPClient.Connection" stand-in over libcurl (in the "ftp" module, loaded by the first
// CONNECT). The network connection is opened by the first call that needs it, once the connection
// mode is known: in the TLS modes the password must never travel before TLS was tried. Not
// thread-safe: use it from one thread; Cancel() alone may be called from any thread.
class FtpConnection {
public:
    FtpConnection();
    ~FtpConnection();
    FtpConnection(const FtpConnection &) = delete;
    FtpConnection &operator=(const FtpConnection &) = delete;

    void CONNECT(const QString &host, std::int16_t port, const QString &account,
                 const QString &password);
    void setConnectionMode(const QString &mode);
    QString ConnectionMode() const { return m_modeText; }
    // 0 binary, 1 text (line ends converted by the server).
    void TransferType(std::int32_t type);
    // Into the folder set below; the folder must exist.
    void PutFile(const QString &remoteName, const QString &localPath);
    // Below the login's folder, parts separated by "/"; empty: the login's folder.
    void setRemoteFolder(const QString &folder) { m_request.folder = folder; }
    void DISCONNECT();

    // Bytes the server's side has taken (acknowledged, not merely queued here) and the file's
    // size; called on the calling thread during PutFile.
    using Progress = std::function<void(std::int64_t sent, std::int64_t total)>;
    void setProgressHandler(Progress handler) { m_progress = std::move(handler); }
    // Called on the calling thread whenever PutFile reaches the next stage.
    using StageHandler = std::function<void(FtpStage)>;
    void setStageHandler(StageHandler handler) { m_stage = std::move(handler); }
    // Ends a running or the next PutFile with a cancelled FtpError.
    void Cancel() { m_cancel = true; }

    // Limits in seconds: establishing the connection (TCP, greeting, TLS, login), and a transfer
    // or a server reply that makes no progress.
    void setTimeouts(int connectSeconds, int stallSeconds);
    // Certificates to trust in the TLS modes instead of the system's (a PEM file).
    void setCertificateFile(const QString &path) { m_request.caFile = path; }

    FtpTiming lastTiming() const { return m_timing; }

private:
    std::unique_ptr<FtpTransport> m_transport;
    FtpRequest m_request;
    QString m_modeText;
    Progress m_progress;
    StageHandler m_stage;
    std::atomic<bool> m_cancel{false};
    FtpTiming m_timing;
};

} // namespace platform
