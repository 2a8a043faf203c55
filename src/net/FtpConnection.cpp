/*
 * Turns user text into an FTP mode and address, loads the transport from the ftp module, and
 * collects everything an upload needs in m_request. CONNECT only checks the address and creates
 * the transport; the network is touched only when PutFile hands m_request to that transport. Mode,
 * transfer type, timeouts and folder land in m_request and survive a new CONNECT, so they can be
 * set before or after it.
 */
#include "FtpConnection.h"

#include "FtpTransport.h"
#include "Module.h"

namespace platform {

std::optional<FtpMode> ftpModeFromText(const QString &text) {
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == u"passive" || word == u"passiv")
        return FtpMode::Passive;
    if (word == u"active" || word == u"aktiv")
        return FtpMode::Active;
    if (word == u"tls")
        return FtpMode::Tls;
    if (word == u"tls-wenn-möglich" || word == u"tls-wenn-moeglich" || word == u"tls-optional")
        return FtpMode::TlsIfOffered;
    return std::nullopt;
}

std::optional<FtpAddress> ftpAddressFromText(const QString &text, int port) {
    QString host = text.trimmed();
    QString portText;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[::1]:2121", close is 4, rest is ":2121", portText becomes "2121" and host becomes
        // "::1"; "[::1]:" is refused.
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return std::nullopt;
        portText = rest.mid(1);
        host = host.mid(1, close - 1);
        if (rest.isEmpty())
            portText.clear();
        else if (portText.isEmpty())
            return std::nullopt;
    } else if (host.count(u':') == 1) {
        const qsizetype colon = host.indexOf(u':');
        portText = host.mid(colon + 1);
        host.truncate(colon);
        if (portText.isEmpty())
            return std::nullopt;
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        port = portText.toInt(&ok, 10);
        // Signs are refused explicitly because toInt would otherwise accept "+21" and "-21".
        if (!ok || portText.startsWith(u'+') || portText.startsWith(u'-'))
            return std::nullopt;
    }
    // The range check also covers the port that was passed in when the text named none.
    if (host.isEmpty() || host.contains(u' ') || host.contains(u'/') || port < 1 || port > 65535)
        return std::nullopt;
    return FtpAddress{host, port};
}

std::unique_ptr<FtpTransport> createFtpTransport() {
    QString reason;
    auto *create =
        reinterpret_cast<CreateFtpTransport *>(moduleEntry(FtpModule, FtpTransportEntry, &reason));
    if (!create)
        throw FtpError(QStringLiteral("Das FTP-Modul fehlt."), FtpError::Kind::Failed, reason);
    std::unique_ptr<FtpTransport> transport(create());
    if (!transport)
        throw FtpError(QStringLiteral("Die FTP-Verbindung kann nicht angelegt werden."));
    return transport;
}

FtpConnection::FtpConnection() = default;

FtpConnection::~FtpConnection() = default;

void FtpConnection::CONNECT(const QString &host, std::int16_t port, const QString &account,
                            const QString &password) {
    // The old transport is dropped first, so a failed CONNECT leaves no connection behind.
    DISCONNECT();
    // Going through uint16 recovers ports above 32767: 65535 arrives as -1 and becomes 65535
    // again.
    const auto address = ftpAddressFromText(host, std::uint16_t(port));
    if (!address)
        throw FtpError(host.trimmed().isEmpty()
                           ? QStringLiteral("Kein FTP-Server angegeben.")
                           : QStringLiteral("„%1“ ist keine gültige FTP-Serveradresse.").arg(host));
    m_transport = createFtpTransport();
    // m_request is updated only after the transport exists, so a throw keeps the previous address
    // and login.
    m_request.address = *address;
    m_request.account = account;
    m_request.password = password;
}

void FtpConnection::setConnectionMode(const QString &mode) {
    const auto parsed = ftpModeFromText(mode);
    if (!parsed)
        throw FtpError(QStringLiteral("Unbekannte Verbindungsart „%1“ "
                                      "(erlaubt sind passive, active, tls und tls-wenn-möglich).")
                           .arg(mode.trimmed()));
    m_request.mode = *parsed;
    // The raw text is kept, untrimmed, for ConnectionMode(), and only once it has parsed.
    m_modeText = mode;
}

void FtpConnection::TransferType(std::int32_t type) {
    if (type != 0 && type != 1)
        throw FtpError(QStringLiteral("Unbekannte Übertragungsart %1.").arg(type));
    m_request.text = type == 1;
}

void FtpConnection::setTimeouts(int connectSeconds, int stallSeconds) {
    m_request.connectTimeout = connectSeconds;
    m_request.stallTimeout = stallSeconds;
}

void FtpConnection::PutFile(const QString &remoteName, const QString &localPath) {
    if (!m_transport)
        throw FtpError(QStringLiteral("Keine Verbindung zu einem FTP-Server."));
    // Timing is reset before the call, so lastTiming() describes only this PutFile, even when put
    // throws.
    m_timing = {};
    m_transport->put(m_request, remoteName, localPath, m_cancel, m_progress, m_stage, m_timing);
}

void FtpConnection::DISCONNECT() {
    m_transport.reset();
}

} // namespace platform
