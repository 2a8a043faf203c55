#include "FtpTransport.h"
#include "Module.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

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

int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    const auto *upload = static_cast<const Upload *>(data);
    if (*upload->cancel)
        return 1;
    if (*upload->progress)
        (*upload->progress)(std::int64_t(sent), upload->size);
    return 0;
}

QString urlFor(const FtpAddress &address, const QString &remoteName) {
    const QString host = address.host.contains(u':') ? u'[' + address.host + u']' : address.host;
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(address.port) +
           QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

class CurlTransport final : public FtpTransport {
public:
    explicit CurlTransport(CURL *handle) : m_handle(handle) {}
    ~CurlTransport() override { curl_easy_cleanup(m_handle); }
    CurlTransport(const CurlTransport &) = delete;
    CurlTransport &operator=(const CurlTransport &) = delete;

    void put(const FtpRequest &request, const QString &remoteName, const QString &localPath,
             const std::atomic<bool> &cancel, const FtpConnection::Progress &progress,
             FtpTiming &timing) override;

private:
    void applyOptions(const FtpRequest &request, bool upload);
    void deleteRemote(const FtpRequest &request, const QString &remoteName);
    [[noreturn]] void fail(const FtpRequest &request, CURLcode code) const;

    CURL *m_handle;
    char m_error[CURL_ERROR_SIZE] = {};
};

void CurlTransport::applyOptions(const FtpRequest &request, bool upload) {
    CURL *c = m_handle;
    // A reset keeps the open connection, so a second request reuses the login.
    curl_easy_reset(c);
    m_error[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, request.account.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(request.connectTimeout));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(request.connectTimeout) * 1000L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(request.stallTimeout));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(request.stallTimeout));
    if (request.mode == FtpMode::Active)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    if (request.mode == FtpMode::Tls) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(request.caFile).constData());
    }
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, request.text ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, upload ? 1L : 0L);
}

void CurlTransport::put(const FtpRequest &request, const QString &remoteName,
                        const QString &localPath, const std::atomic<bool> &cancel,
                        const FtpConnection::Progress &progress, FtpTiming &timing) {
    Upload upload;
    upload.file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!upload.file)
        throw FtpError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(localPath));
    std::fseek(upload.file, 0, SEEK_END);
    upload.size = std::ftell(upload.file);
    std::rewind(upload.file);
    upload.cancel = &cancel;
    upload.progress = &progress;

    applyOptions(request, true);
    CURL *c = m_handle;
    curl_easy_setopt(c, CURLOPT_URL, urlFor(request.address, remoteName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_READDATA, upload.file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    const CURLcode code = curl_easy_perform(c);

    curl_off_t started = 0, total = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &started);
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &total);
    timing = {double(started) / 1e6, double(total - started) / 1e6};

    if (code == CURLE_ABORTED_BY_CALLBACK && cancel) {
        // The server keeps what arrived so far; a half picture must not stay under the name.
        if (started > 0)
            deleteRemote(request, remoteName);
        throw FtpError(QStringLiteral("Die Übertragung wurde abgebrochen."),
                       FtpError::Kind::Cancelled);
    }
    if (code != CURLE_OK)
        fail(request, code);
    if (progress)
        progress(upload.size, upload.size);
}

void CurlTransport::deleteRemote(const FtpRequest &request, const QString &remoteName) {
    applyOptions(request, false);
    CURL *c = m_handle;
    curl_slist *commands = curl_slist_append(nullptr, ("DELE " + remoteName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_URL, urlFor(request.address, {}).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    curl_easy_perform(c); // best effort: the server may not allow deleting
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

void CurlTransport::fail(const FtpRequest &request, CURLcode code) const {
    long reply = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &reply);
    const QString curlText =
        m_error[0] ? QString::fromUtf8(m_error) : QString::fromUtf8(curl_easy_strerror(code));
    throw FtpError(describe(code, reply, request.address, request.mode) + u'\n' + curlText);
}

} // namespace

} // namespace platform

QUILMA_MODULE_ENTRY platform::FtpTransport *quilma_create_ftp_transport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *handle = curl_easy_init();
    return handle ? new platform::CurlTransport(handle) : nullptr;
}
