#pragma once

// The settings dialog's "test the connection": logs in with a request and checks that a
// folder takes files, by storing a small file under a random name and deleting it again. The
// work runs on a thread of its own; the answer arrives as a signal on the object's thread.

#include "FtpConnection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace platform {

class FtpConnectionCheck : public QObject {
    Q_OBJECT
public:
    explicit FtpConnectionCheck(QObject *parent = nullptr);
    // Cancels a running check and waits for its thread, at most about a second.
    ~FtpConnectionCheck() override;

    // Starts a check of `directory` (below the login's folder; empty: that folder) within the
    // request's connect and stall time-outs. Ignored while a check runs.
    void start(const FtpRequest &request, const QString &directory);
    // Stops the running check; no finished() comes for it.
    void cancel();
    bool running() const { return m_running; }

    // The probe file's name: "quilma-probe-" and twelve random letters, ".tmp".
    static QString probeName();

signals:
    // German, for the user; never holds the password. ok: the login worked and the folder
    // takes files.
    void finished(bool ok, const QString &message);

private:
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_running = false;
};

} // namespace platform
