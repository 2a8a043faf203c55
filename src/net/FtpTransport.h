#pragma once
// What FtpConnection needs of libcurl, in the "ftp" module (modules/FtpTransportCurl.cpp).

#include "FtpConnection.h"

namespace platform {

// One session on one server: the login is kept between uploads until the object is destroyed,
// which ends the session with QUIT.
class FtpTransport {
public:
    virtual ~FtpTransport() = default;
    // Uploads the local file under a passing name and renames it to the remote name once the
    // server has confirmed it, so the name never holds half a file. Throws FtpError; when
    // `cancel` becomes true the partial remote file is deleted and the error is a cancelled one.
    virtual void put(const FtpRequest &request, const QString &remoteName, const QString &localPath,
                     const std::atomic<bool> &cancel, const FtpConnection::Progress &progress,
                     const FtpConnection::StageHandler &stage, FtpTiming &timing) = 0;
    // Logs in, stores a few bytes as `probeName` in `directory` (below the login's folder;
    // empty: that folder) and deletes them again. Throws FtpError: its description tells an
    // unreachable server, a refused login, a missing or unwritable folder and TLS apart.
    struct ProbeResult {
        // The server refused to delete the probe, so it stayed behind.
        bool left = false;
        // The login went over TLS.
        bool secured = false;
    };
    virtual ProbeResult probe(const FtpRequest &request, const QString &directory,
                              const QString &probeName, const std::atomic<bool> &cancel) = 0;
};

// A new session from the "ftp" module; throws FtpError when the module or libcurl fails.
std::unique_ptr<FtpTransport> createFtpTransport();

// The module's entry: a new session, or null when libcurl cannot make one.
using CreateFtpTransport = FtpTransport *();
constexpr const char *FtpModule = "ftp";
constexpr const char *FtpTransportEntry = "quilma_create_ftp_transport";

} // namespace platform
