/*
 * Implements FtpTransport on one libcurl easy handle, created by the exported module entry at the
 * end. put() stores the file as name + ".part" and renames it after the transfer; if the rename is
 * refused, it deletes the part and stores again under the final name. probe() stores a few bytes
 * and removes them with a DELE sent after the transfer. The callbacks share an Upload record that
 * collects the last server reply, the TLS state, the stage and the acknowledged byte count.
 * describe() and fail() turn a curl code plus that reply into a German FtpError. Each request
 * starts with applyOptions(), which resets the handle's options but keeps its connection.
 */
#include "FtpTransport.h"
#include "Module.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A server that takes logins only over TLS refuses the plain USER, usually with 534 or a 5xx
// naming TLS; without this the user would hunt for a wrong password.
bool wantsTls(long reply, const QString &replyText) {
    // Case-insensitive substring tests: a reply such as "530 Please use AUTH TLS" counts as
    // wanting TLS, as does any reply code 534.
    return reply == 534 || replyText.contains(u"TLS", Qt::CaseInsensitive) ||
           replyText.contains(u"SSL", Qt::CaseInsensitive) ||
           replyText.contains(u"encrypt", Qt::CaseInsensitive);
}

// True for both modes that send AUTH; describe() uses it so it never suggests TLS to a user who
// already has it on.
bool triesTls(FtpMode mode) {
    return mode == FtpMode::Tls || mode == FtpMode::TlsIfOffered;
}

// Only the login-refused and storage cases look at reply and replyText; every other case depends
// on the curl code alone.
QString describe(CURLcode code, long reply, const QString &replyText, const FtpAddress &address,
                 FtpMode mode) {
    const QString server = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    const QString checkAddress =
        QStringLiteral(" Bitte prüfen Sie die Internetverbindung und die Serveradresse "
                       "(Zeile 2 der Datei wap.def).");
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Server nicht erreichbar: Der FTP-Server „%1“ wurde nicht gefunden.")
                   .arg(address.host) +
               checkAddress;
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral(
                   "Server nicht erreichbar: Keine Verbindung zum FTP-Server %1 möglich.")
                   .arg(server) +
               checkAddress;
    case CURLE_LOGIN_DENIED:
        // A plain-mode login refused with a TLS hint gets advice to switch modes instead of a
        // wrong-password message.
        if (!triesTls(mode) && wantsTls(reply, replyText))
            return QStringLiteral("Der FTP-Server %1 nimmt Anmeldungen nur über eine "
                                  "verschlüsselte Verbindung an. Bitte stellen Sie die "
                                  "Verbindungsart (Zeile 4 der Datei wap.def) auf „tls“.")
                .arg(server);
        return QStringLiteral("Anmeldung abgelehnt: Der FTP-Server %1 hat die Anmeldung abgelehnt "
                              "(Benutzername oder Passwort falsch).")
            .arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitüberschreitung: Der FTP-Server %1 antwortet nicht.").arg(server);
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        // 452 and 552 are the FTP replies for insufficient storage, so these two codes become an
        // out-of-space message.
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
        // In Tls mode an unmapped failure is more likely in the TLS layer, so that message names
        // encryption.
        return mode == FtpMode::Tls
                   ? QStringLiteral("Die verschlüsselte FTP-Übertragung ist gescheitert.")
                   : QStringLiteral("Die FTP-Übertragung ist gescheitert.");
    }
}

// State for one curl request, shared with onReply, onSocket and onProgress through their data
// pointers. accepted starts at -1 so the first computed value, which is at least 0, always differs
// and gets reported.
struct Upload {
    std::FILE *file = nullptr;
    std::int64_t size = 0;
    const std::atomic<bool> *cancel = nullptr;
    const FtpConnection::Progress *progress = nullptr;
    const FtpConnection::StageHandler *stageHandler = nullptr;
    FtpStage stage = FtpStage::Connecting;
    curl_socket_t dataSocket = CURL_SOCKET_BAD;
    std::int64_t accepted = -1;
    long lastReply = 0;
    QString lastReplyText;
    // The server took AUTH: the login and everything after it went over TLS.
    bool secured = false;
    ~Upload() {
        if (file)
            std::fclose(file);
    }
    // Stages only move forward; a reused login skips the first two.
    void reach(FtpStage next) {
        // Compares FtpStage by underlying value, so the enum's declaration order is the stage
        // order and repeated replies cannot move the stage back.
        if (next <= stage)
            return;
        stage = next;
        // stageHandler is dereferenced without a null check; probe() points it at an empty handler
        // for that reason.
        if (*stageHandler)
            (*stageHandler)(next);
    }
};

// The control connection's replies arrive here as header lines; the last complete one is kept
// for the error's details and names the stage.
std::size_t onReply(char *buffer, std::size_t size, std::size_t count, void *data) {
    auto *upload = static_cast<Upload *>(data);
    const std::size_t length = size * count;
    // Only the first 300 bytes are kept, which limits how long a reply text can grow in error
    // details.
    const QByteArray line =
        QByteArray(buffer, qsizetype(std::min<std::size_t>(length, 300))).trimmed();
    // Only a final reply line counts, "NNN " or a bare "NNN": "230-Welcome" is skipped, "230
    // Logged in" is kept.
    if (line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
        std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ')) {
        upload->lastReply = line.left(3).toLong();
        upload->lastReplyText = QString::fromUtf8(line);
        // 220 is the greeting, 234 accepts AUTH, and 150 or 125 opens the data transfer.
        if (upload->lastReply == 220)
            upload->reach(FtpStage::LoggingIn);
        else if (upload->lastReply == 234)
            upload->secured = true;
        else if (upload->lastReply == 150 || upload->lastReply == 125)
            upload->reach(FtpStage::Sending);
    }
    // Returning less than the full length would make curl abort the request, so every line is
    // reported as consumed.
    return length;
}

// The last socket opened is the data connection: the control connection comes first.
int onSocket(void *data, curl_socket_t socket, curlsocktype) {
    // Each new socket overwrites the last, and the data connection is opened after the control
    // connection, so the last one stored is the data socket.
    static_cast<Upload *>(data)->dataSocket = socket;
    return CURL_SOCKOPT_OK;
}

// Bytes written to the socket wait in its queue until the server's side acknowledges them;
// only those count as taken.
std::int64_t acceptedBytes(const Upload &upload, std::int64_t written) {
    // TIOCOUTQ yields the byte count still in the socket's send queue. For example, written
    // 1000000 with 200000 queued gives 800000, clamped to 0..size.
    int queued = 0;
    // Without a data socket or a working ioctl, the queue counts as empty and accepted equals
    // written.
    if (upload.dataSocket == CURL_SOCKET_BAD || ioctl(upload.dataSocket, TIOCOUTQ, &queued) != 0)
        queued = 0;
    return std::clamp<std::int64_t>(written - queued, 0, upload.size);
}

int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t written) {
    auto *upload = static_cast<Upload *>(data);
    // A non-zero return makes curl abort the transfer; store() then sees the flag and throws the
    // cancelled error.
    if (*upload->cancel)
        return 1;
    // No bytes have gone out yet, so there is no stage change and no progress report.
    if (written <= 0)
        return 0;
    upload->reach(FtpStage::Sending);
    // Once curl has handed over every byte, only the server's confirmation is left.
    if (written >= upload->size)
        upload->reach(FtpStage::Confirming);
    // The queue can grow faster than curl writes; what the server has taken never shrinks.
    const std::int64_t accepted = std::max(upload->accepted, acceptedBytes(*upload, written));
    // Reports only changes, so repeated polls with the same count do not flood the handler.
    if (accepted != upload->accepted && *upload->progress)
        (*upload->progress)(accepted, upload->size);
    upload->accepted = accepted;
    return 0;
}

// `directory` lies below the login's folder; each of its parts becomes one CWD.
QString urlFor(const FtpAddress &address, const QString &remoteName,
               const QString &directory = {}) {
    // IPv6 literals need brackets in a URL, e.g. "::1" becomes "[::1]".
    const QString host = address.host.contains(u':') ? u'[' + address.host + u']' : address.host;
    QString path;
    // Empty parts vanish, so "a//b/" gives "a/b/"; each part is percent-encoded, e.g. "my pics"
    // becomes "my%20pics". An empty remoteName leaves a URL ending in '/', which deleteRemote()
    // relies on.
    for (const QString &part : directory.split(u'/', Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(address.port) + path +
           QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

// The description of a folder the server refused to enter.
QString missingFolderText(const QString &directory) {
    const QString folder = directory.isEmpty() ? QStringLiteral("Der Anmeldeordner")
                                               : QStringLiteral("Der Ordner „%1“").arg(directory);
    return folder +
           QStringLiteral(" ist auf dem FTP-Server nicht vorhanden oder nicht zugänglich.");
}

// The probe's body is served from memory; sent marks how much of bytes curl has already taken.
struct Probe {
    QByteArray bytes;
    qsizetype sent = 0;
    const std::atomic<bool> *cancel = nullptr;
};

std::size_t readProbe(char *buffer, std::size_t size, std::size_t count, void *data) {
    auto *probe = static_cast<Probe *>(data);
    // Copies the smaller of curl's buffer and the rest of the bytes; once all are sent it returns
    // 0, which ends the upload.
    const auto length =
        std::min<qsizetype>(qsizetype(size * count), probe->bytes.size() - probe->sent);
    std::memcpy(buffer, probe->bytes.constData() + probe->sent, std::size_t(length));
    probe->sent += length;
    return std::size_t(length);
}

int probeProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Same cancel rule as onProgress, with no stage or progress tracking.
    return *static_cast<Probe *>(data)->cancel ? 1 : 0;
}

// Half a file stays under this name until the server confirms the whole.
QString passingName(const QString &remoteName) {
    // For example, "x.jpg" is stored as "x.jpg.part" until the rename.
    return remoteName + QStringLiteral(".part");
}

// Owns the easy handle and frees it in the destructor; copying is deleted so the handle is never
// cleaned up twice.
class CurlTransport final : public FtpTransport {
public:
    explicit CurlTransport(CURL *handle) : m_handle(handle) {}
    ~CurlTransport() override { curl_easy_cleanup(m_handle); }
    CurlTransport(const CurlTransport &) = delete;
    CurlTransport &operator=(const CurlTransport &) = delete;

    void put(const FtpRequest &request, const QString &remoteName, const QString &localPath,
             const std::atomic<bool> &cancel, const FtpConnection::Progress &progress,
             const FtpConnection::StageHandler &stage, FtpTiming &timing) override;
    ProbeResult probe(const FtpRequest &request, const QString &directory, const QString &probeName,
                      const std::atomic<bool> &cancel) override;

private:
    void applyOptions(const FtpRequest &request, bool upload);
    // One STOR of the whole file under `storedName`, renamed to `finalName` when they differ.
    CURLcode store(const FtpRequest &request, Upload &upload, const QString &storedName,
                   const QString &finalName, FtpTiming &timing);
    void deleteRemote(const FtpRequest &request, const QString &remoteName);
    [[noreturn]] void fail(const FtpRequest &request, CURLcode code, const Upload &upload) const;

    CURL *m_handle;
    // curl writes its detailed error text here. applyOptions() clears it, so fail() sees only the
    // current request's text.
    char m_error[CURL_ERROR_SIZE] = {};
};
void CurlTransport::applyOptions(const FtpRequest &request, bool upload) {
    CURL *c = m_handle;
    // A reset keeps the open connection, so a second request reuses the login.
    curl_easy_reset(c);
    m_error[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error);
    // Keeps curl from using signals for its time-outs, which matters because it runs on worker
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // curl copies string options, so the temporary UTF-8 buffers may end with the statement.
    curl_easy_setopt(c, CURLOPT_USERNAME, request.account.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(request.connectTimeout));
    // The accept time-out is in milliseconds, e.g. a connectTimeout of 15 gives 15000.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(request.connectTimeout) * 1000L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(request.stallTimeout));
    // A transfer moving under 1 byte per second for stallTimeout seconds aborts as
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(request.stallTimeout));
    // "-" tells curl to use the control connection's local address in the PORT command.
    if (request.mode == FtpMode::Active)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    if (triesTls(request.mode)) {
        // A server that offers TLS must show a valid certificate in either mode; only one that
        // offers none gets the login in the clear.
        curl_easy_setopt(c, CURLOPT_USE_SSL,
                         long(request.mode == FtpMode::Tls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(request.caFile).constData());
    }
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, request.text ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, upload ? 1L : 0L);
}

CURLcode CurlTransport::store(const FtpRequest &request, Upload &upload, const QString &storedName,
                              const QString &finalName, FtpTiming &timing) {
    // store() can run twice per put(), so the file is read again from its start.
    std::rewind(upload.file);
    // Lets the second attempt report progress from scratch.
    upload.accepted = -1;
    applyOptions(request, true);
    CURL *c = m_handle;
    curl_easy_setopt(c, CURLOPT_URL,
                     urlFor(request.address, storedName, request.folder).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_READDATA, upload.file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &upload);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, onSocket);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &upload);
    curl_slist *rename = nullptr;
    // The rename commands are added only when the stored name differs; the fallback store under
    // the final name sends none.
    if (storedName != finalName) {
        rename = curl_slist_append(rename, ("RNFR " + storedName).toUtf8().constData());
        rename = curl_slist_append(rename, ("RNTO " + finalName).toUtf8().constData());
    }
    // Post-quote commands run after a successful transfer; a refused RNFR or RNTO ends the request
    // with CURLE_QUOTE_ERROR.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename);
    const CURLcode code = curl_easy_perform(c);
    // The option is cleared before the list is freed, so the handle never points at freed memory.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(rename);
    // The data socket is closed by now; clearing it keeps a later acceptedBytes() from querying a
    // stale descriptor.
    upload.dataSocket = CURL_SOCKET_BAD;

    curl_off_t started = 0, total = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &started);
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &total);
    // curl reports microseconds: started 250000 and total 1250000 give {0.25, 1.0} seconds, as
    // setup time then transfer time.
    timing = {double(started) / 1e6, double(total - started) / 1e6};
    // curl asks for a stop only about once a second while the server's reply is awaited: an
    // Abbrechen the confirmation overtook counts all the same, as the user gets no address.
    if (*upload.cancel) {
        // The server keeps what arrived so far; nothing of it may stay behind.
        if (started > 0)
            deleteRemote(request, code == CURLE_OK ? finalName : storedName);
        throw FtpError(QStringLiteral("Die Übertragung wurde abgebrochen."),
                       FtpError::Kind::Cancelled);
    }
    return code;
}

void CurlTransport::put(const FtpRequest &request, const QString &remoteName,
                        const QString &localPath, const std::atomic<bool> &cancel,
                        const FtpConnection::Progress &progress,
                        const FtpConnection::StageHandler &stage, FtpTiming &timing) {
    Upload upload;
    upload.file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!upload.file)
        throw FtpError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(localPath));
    std::fseek(upload.file, 0, SEEK_END);
    upload.size = std::ftell(upload.file);
    upload.cancel = &cancel;
    upload.progress = &progress;
    upload.stageHandler = &stage;
    if (stage)
        stage(FtpStage::Connecting);

    CURLcode code = store(request, upload, passingName(remoteName), remoteName, timing);
    // The .part file is removed first so no leftover remains beside the final file.
    if (code == CURLE_QUOTE_ERROR) {
        // The server stored the file but will not rename it: send it again under its name.
        deleteRemote(request, passingName(remoteName));
        code = store(request, upload, remoteName, remoteName, timing);
    }
    // Entering the folder failed: the login worked, so name the folder rather than the account.
    if (code == CURLE_REMOTE_ACCESS_DENIED && !request.folder.isEmpty())
        throw FtpError(missingFolderText(request.folder), FtpError::Kind::Failed,
                       upload.lastReplyText);
    if (code != CURLE_OK)
        fail(request, code, upload);
    if (progress)
        progress(upload.size, upload.size);
    upload.reach(FtpStage::Done);
}

FtpTransport::ProbeResult CurlTransport::probe(const FtpRequest &request, const QString &directory,
                                               const QString &probeName,
                                               const std::atomic<bool> &cancel) {
    // replies only collects server replies and the TLS flag; noStage is empty, so reach() calls
    // nothing.
    Probe probe{QByteArrayLiteral("Quilma\r\n"), 0, &cancel};
    const FtpConnection::StageHandler noStage;
    Upload replies;
    replies.stageHandler = &noStage;
    applyOptions(request, true);
    CURL *c = m_handle;
    curl_easy_setopt(c, CURLOPT_URL,
                     urlFor(request.address, probeName, directory).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readProbe);
    curl_easy_setopt(c, CURLOPT_READDATA, &probe);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(probe.bytes.size()));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, probeProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &probe);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &replies);
    curl_slist *remove = curl_slist_append(nullptr, ("DELE " + probeName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, remove);
    const CURLcode code = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(remove);
    // The flag is checked before the code, so a cancelled check reports cancellation whatever curl
    // returned.
    if (cancel)
        throw FtpError(QStringLiteral("Die Prüfung wurde abgebrochen."), FtpError::Kind::Cancelled);
    // A quote error: stored, but the delete after it was refused.
    if (code == CURLE_OK || code == CURLE_QUOTE_ERROR)
        return {code == CURLE_QUOTE_ERROR, replies.secured};
    // The upload cannot have started, so the folder could not be entered.
    if (code == CURLE_REMOTE_ACCESS_DENIED)
        throw FtpError(missingFolderText(directory), FtpError::Kind::Failed, replies.lastReplyText);
    const QString folder = directory.isEmpty() ? QStringLiteral("Der Anmeldeordner")
                                               : QStringLiteral("Der Ordner „%1“").arg(directory);
    // A refused store without a space reply means the folder rejects writes; 452 and 552 fall
    // through to describe()'s out-of-space text.
    if (code == CURLE_UPLOAD_FAILED && replies.lastReply != 452 && replies.lastReply != 552)
        throw FtpError(folder + QStringLiteral(" ist nicht beschreibbar: Der FTP-Server hat das "
                                               "Speichern einer Probedatei abgelehnt."),
                       FtpError::Kind::Failed, replies.lastReplyText);
    fail(request, code, replies);
}

void CurlTransport::deleteRemote(const FtpRequest &request, const QString &remoteName) {
    // A request with no body and a quote list sends DELE after login; the URL ends in the folder
    // with '/', so curl enters that folder first.
    applyOptions(request, false);
    CURL *c = m_handle;
    curl_slist *commands = curl_slist_append(nullptr, ("DELE " + remoteName).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_URL,
                     urlFor(request.address, {}, request.folder).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    curl_easy_perform(c); // best effort: the server may not allow deleting
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

// Prefers curl's detailed buffer text over the generic text for the code, and appends the last
// server reply when there is one.
void CurlTransport::fail(const FtpRequest &request, CURLcode code, const Upload &upload) const {
    long reply = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &reply);
    QString details =
        m_error[0] ? QString::fromUtf8(m_error) : QString::fromUtf8(curl_easy_strerror(code));
    if (!upload.lastReplyText.isEmpty())
        details += QStringLiteral("\nLetzte Antwort des Servers: ") + upload.lastReplyText;
    throw FtpError(describe(code, reply, upload.lastReplyText, request.address, request.mode),
                   FtpError::Kind::Failed, details);
}

} // namespace

} // namespace platform

QUILMA_MODULE_ENTRY platform::FtpTransport *quilma_create_ftp_transport() {
    // curl_global_init must run once per process before handles are made; call_once ensures this
    // even with concurrent callers.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *handle = curl_easy_init();
    // Returns null when curl cannot make a handle; the returned object owns the handle.
    return handle ? new platform::CurlTransport(handle) : nullptr;
}
