#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

namespace platform {

// Keeps one running program per user: the first instance holds a lock and listens on a
// local socket; a later one asks it to show itself and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: file name of the lock and socket in the user's runtime folder.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later start asks of the running program.
    enum class Request { Show, Capture };

    bool isPrimary() const { return m_primary; }
    // From a secondary instance: passes the request to the primary. False when it did not
    // answer.
    bool notifyPrimary(int timeoutMs = 3000, Request request = Request::Show);

signals:
    void showRequested();
    void captureRequested();

private:
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
};

// The user's private runtime folder ($XDG_RUNTIME_DIR, else a 0700 folder in /tmp).
QString userRuntimeDir();

} // namespace platform
