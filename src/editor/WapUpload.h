#pragma once

// "In's WAP stellen": the surface as a JPEG to the FTP server named in wap.def under a random
// name, then the address the phone fetches it from, shown and on request printed.

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace platform {
class FtpConnection;
}

namespace wap {

// Seconds of the last successful upload, from the answer OK to the report.
struct UploadTiming {
    double encode = 0;   // bitmap, JPEG, clean-up
    double connect = 0;  // up to the data transfer's start: connect, login, STOR
    double transfer = 0; // the picture's bytes
    double total = 0;
};

class WapUpload {
public:
    // Converts a bitmap file into a JPEG file; false with the reason when it fails.
    using Encoder = std::function<bool(const QString &bmpPath, const QString &jpegPath, int quality,
                                       QString *error)>;
    using ConnectionFactory = std::function<std::unique_ptr<platform::FtpConnection>()>;

    WapUpload();

    void setEncoder(Encoder encoder) { m_encoder = std::move(encoder); }
    void setConnectionFactory(ConnectionFactory factory) {
        m_createConnection = std::move(factory);
    }
    // How long the transfer runs before its progress dialog appears.
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

    // Runs the whole command for the picture; returns when it has ended. Calls made while it
    // runs are ignored.
    void UploadToWap(QWidget *owner, const QImage &surface);

    bool running() const { return m_running; }
    UploadTiming lastTiming() const { return m_timing; }

private:
    QString writeJpeg(const QImage &surface, const QString &folder);
    void transfer(QWidget *owner, const QString &remoteName, const QString &remoteFolder,
                  const QString &jpegPath, const std::array<QString, 11> &lines);

    Encoder m_encoder;
    ConnectionFactory m_createConnection;
    int m_progressDelay = 500;
    bool m_running = false;
    UploadTiming m_timing;
};

} // namespace wap
