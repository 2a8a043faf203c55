/*
 * Uploads files to an FTP server through one libcurl easy handle. CONNECT only checks and stores
 * the address and login and creates the handle; PutFile, which must follow it, sends the first
 * request. The mode, text or binary type and timeouts set beforehand are applied by applyOptions
 * at the start of each request. Progress and cancelling pass through the Upload record that curl
 * hands to onProgress, and curl failures become readable German messages via describe and fail.
 */
#include "FtpConnection.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace platform {

// Case and surrounding spaces are ignored, and English or German words are accepted. Empty text
// means passive, so an unset mode falls back to it.
std::optional<FtpMode> ftpModeFromText(const QString &text) {
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == u"passive" || word == u"passiv")
        return FtpMode::Passive;
    if (word == u"active" || word == u"aktiv")
        return FtpMode::Active;
    if (word == u"tls")
        return FtpMode::Tls;
    return std::nullopt;
}

// Splits an optional port off the host and keeps `port` when none is written. "[::1]:2121" gives
// ::1 and 2121, "[::1]" keeps the given port, and "host:21" gives 21. "fe80::1" has more than one
// colon, so it is taken whole as the host. A colon with nothing after it fails.
std::optional<FtpAddress> ftpAddressFromText(const QString &text, int port) {
    QString host = text.trimmed();
    QString portText;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return std::nullopt;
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
        if (!ok || portText.startsWith(u'+') || portText.startsWith(u'-'))
            return std::nullopt;
    }
    // The range check also covers the default port, so 0 passed in with no port in the text fails.
    if (host.isEmpty() || host.contains(u' ') || host.contains(u'/') || port < 1 || port > 65535)
        return std::nullopt;
    return FtpAddress{host, port};
}

struct FtpConnection::Curl {
    CURL *handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl() {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

namespace {

// Started on first use, not at program start: most runs never upload anything.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The reply code lets a refused upload tell a full server (452 or 552) from other refusals. Codes
// not listed get a general message that mentions encryption when TLS mode was used.
QString describe(CURLcode code, long reply, const FtpAddress &address, FtpMode mode) {
    const QString server = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Der FTP-Server „%1“ wurde nicht gefunden.").arg(address.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Keine Verbindung zum FTP-Server %1 möglich.").arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Der FTP-Server %1 hat die Anmeldung abgelehnt "
                              "(Benutzername oder Passwort falsch).")
            .arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitüberschreitung: Der FTP-Server %1 antwortet nicht.").arg(server);
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        if (reply == 452 || reply == 552)
            return QStringLiteral("Auf dem FTP-Server ist kein Platz für die Datei.");
        return QStringLiteral("Der FTP-Server hat das Speichern der Datei abgelehnt.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Die Verbindung zum FTP-Server wurde während der Übertragung "
                              "unterbrochen.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Der FTP-Server %1 bietet keine verschlüsselte Verbindung (TLS) an.")
            .arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Das Zertifikat des FTP-Servers %1 ist nicht vertrauenswürdig.")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Die verschlüsselte Verbindung zum FTP-Server %1 ist gescheitert.")
            .arg(server);
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
        return QStringLiteral("Der FTP-Server konnte im aktiven Modus keine Datenverbindung "
                              "aufbauen.");
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("Der FTP-Server %1 antwortet unverständlich.").arg(server);
    default:
        return mode == FtpMode::Tls
                   ? QStringLiteral("Die verschlüsselte FTP-Übertragung ist gescheitert.")
                   : QStringLiteral("Die FTP-Übertragung ist gescheitert.");
    }
}

// The state that one upload shares with onProgress. The destructor closes the local file on every
// way out of PutFile, including throws.
struct Upload {
    std::FILE *file = nullptr;
    std::int64_t size = 0;
    const std::atomic<bool> *cancel = nullptr;
    const FtpConnection::Progress *progress = nullptr;
    ~Upload() {
        if (file)
            std::fclose(file);
    }
};

// A non-zero return makes curl abort with CURLE_ABORTED_BY_CALLBACK. Otherwise the bytes sent so
// far and the file size go to the progress function, if one is set.
int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    const auto *upload = static_cast<const Upload *>(data);
    if (*upload->cancel)
        return 1;
    if (*upload->progress)
        (*upload->progress)(std::int64_t(sent), upload->size);
    return 0;
}

} // namespace

FtpConnection::FtpConnection() : m_curl(std::make_unique<Curl>()) {
    initialiseCurlOnce();
}

FtpConnection::~FtpConnection() = default;

void FtpConnection::CONNECT(const QString &host, std::int16_t port, const QString &account,
                            const QString &password) {
    // An earlier handle is closed first, so a call that throws leaves the object disconnected.
    DISCONNECT();
    const auto address = ftpAddressFromText(host, std::uint16_t(port));
    if (!address)
        throw FtpError(host.trimmed().isEmpty()
                           ? QStringLiteral("Kein FTP-Server angegeben.")
                           : QStringLiteral("„%1“ ist keine gültige FTP-Serveradresse.").arg(host));
    m_curl->handle = curl_easy_init();
    if (!m_curl->handle)
        throw FtpError(QStringLiteral("Die FTP-Verbindung kann nicht angelegt werden."));
    m_address = *address;
    m_account = account;
    m_password = password;
    m_connected = true;
}

void FtpConnection::setConnectionMode(const QString &mode) {
    const auto parsed = ftpModeFromText(mode);
    if (!parsed)
        throw FtpError(QStringLiteral("Unbekannte Verbindungsart „%1“ "
                                      "(erlaubt sind passive, active und tls).")
                           .arg(mode.trimmed()));
    m_mode = *parsed;
    m_modeText = mode;
}

void FtpConnection::TransferType(std::int32_t type) {
    if (type != 0 && type != 1)
        throw FtpError(QStringLiteral("Unbekannte Übertragungsart %1.").arg(type));
    // Only 0 and 1 are accepted. 1 switches curl to ASCII transfers; 0 keeps binary.
    m_text = type == 1;
}

void FtpConnection::setTimeouts(int connectSeconds, int stallSeconds) {
    m_connectTimeout = connectSeconds;
    m_stallTimeout = stallSeconds;
}

void FtpConnection::requireConnected() const {
    if (!m_connected)
        throw FtpError(QStringLiteral("Keine Verbindung zu einem FTP-Server."));
}

// IPv6 hosts are put in brackets so their colons are not read as the port. The remote name is
// percent-encoded, so "a b.jpg" goes into the URL as "a%20b.jpg".
QString FtpConnection::urlFor(const QString &remoteName) const {
    const QString host =
        m_address.host.contains(u':') ? u'[' + m_address.host + u']' : m_address.host;
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(m_address.port) +
           QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

void FtpConnection::applyOptions(bool upload) {
    CURL *c = m_curl->handle;
    // A reset keeps the open connection, so a second request reuses the login.
    curl_easy_reset(c);
    // Cleared so that fail() can tell whether this request wrote a message into the buffer.
    m_curl->error[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_curl->error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, m_account.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(m_connectTimeout) * 1000L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_stallTimeout));
    // When the rate stays under 1 byte a second for the stall time, curl gives up, so a frozen
    // transfer ends in a timeout and does not hang.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_stallTimeout));
    if (m_mode == FtpMode::Active)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    if (m_mode == FtpMode::Tls) {
        // TLS is required for both the control and the data connection, with the certificate and
        // the host name checked. A CA file, when set, is used as the trust store.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(m_caFile).constData());
    }
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, m_text ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, upload ? 1L : 0L);
}

void FtpConnection::PutFile(const QString &remoteName, const QString &localPath) {
    requireConnected();
    m_timing = {};
    Upload upload;
    upload.file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!upload.file)
        throw FtpError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(localPath));
    // The size is measured by seeking to the end and rewinding, so curl can announce it and
    // onProgress can report it as the total.
    std::fseek(upload.file, 0, SEEK_END);
    upload.size = std::ftell(upload.file);
    std::rewind(upload.file);
    upload.cancel = &m_cancel;
    upload.progress = &m_progress;

    applyOptions(true);
    CURL *c = m_curl->handle;
    curl_easy_setopt(c, CURLOPT_URL, urlFor(remoteName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_READDATA, upload.file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    const CURLcode code = curl_easy_perform(c);

    curl_off_t started = 0, total = 0;
    // Both times are microseconds from the start of the request. `started` marks when the data
    // transfer was about to begin, so m_timing holds the setup time and the transfer time in
    // seconds.
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &started);
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &total);
    m_timing = {double(started) / 1e6, double(total - started) / 1e6};

    // An abort counts as a cancel only when m_cancel is set. The remote file is deleted only if
    // the request got as far as the transfer.
    if (code == CURLE_ABORTED_BY_CALLBACK && m_cancel) {
        // The server keeps what arrived so far; a half picture must not stay under the name.
        if (started > 0)
            deleteRemote(remoteName);
        throw FtpError(QStringLiteral("Die Übertragung wurde abgebrochen."),
                       FtpError::Kind::Cancelled);
    }
    if (code != CURLE_OK)
        fail(code);
    // Ends a successful upload with a report of the full size over the full size.
    if (m_progress)
        m_progress(upload.size, upload.size);
}

// Sends DELE as a quote command on a request without a body to the server's root URL, and ignores
// the result. applyOptions resets the handle, so the upload's read and progress settings do not
// carry over.
void FtpConnection::deleteRemote(const QString &remoteName) {
    applyOptions(false);
    CURL *c = m_curl->handle;
    curl_slist *commands = curl_slist_append(nullptr, ("DELE " + remoteName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_URL, urlFor({}).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    curl_easy_perform(c); // best effort: the server may not allow deleting
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

// The thrown message has two lines: the friendly text from describe, then curl's own detail. The
// detail comes from this request's error buffer when it holds one, otherwise from the generic text
// for the code.
void FtpConnection::fail(int code) const {
    long reply = 0;
    curl_easy_getinfo(m_curl->handle, CURLINFO_RESPONSE_CODE, &reply);
    const CURLcode curlCode = CURLcode(code);
    const QString curlText = m_curl->error[0] ? QString::fromUtf8(m_curl->error)
                                              : QString::fromUtf8(curl_easy_strerror(curlCode));
    throw FtpError(describe(curlCode, reply, m_address, m_mode) + u'\n' + curlText);
}

void FtpConnection::DISCONNECT() {
    // Closing the handle ends the session with QUIT.
    if (m_curl->handle) {
        curl_easy_cleanup(m_curl->handle);
        m_curl->handle = nullptr;
    }
    // Cleared even when there was no handle, so PutFile throws until CONNECT succeeds again.
    m_connected = false;
}

} // namespace platform
