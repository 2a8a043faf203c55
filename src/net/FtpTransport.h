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
};

// The module's entry: a new session, or null when libcurl cannot make one.
using CreateFtpTransport = FtpTransport *();
constexpr const char *FtpModule = "ftp";
constexpr const char *FtpTransportEntry = "quilma_create_ftp_transport";

} // namespace platform
