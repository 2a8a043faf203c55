#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

class QDeadlineTimer;
class QFileSystemWatcher;

namespace platform {

class LocalLineServer;

// Keeps one running program per user. The running instance holds a lock on a file in the
// user's runtime folder and listens on a local socket beside it; a later start hands its
// request (one line, such as "show") to it and ends. The lock is released by the system
// when its holder ends, however it ends, so a lock left behind never keeps a start out.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Running,   // this is now the running instance
        Delivered, // the running instance took the request
        Failed,    // neither: errorString() says why
    };

    static inline const QByteArray ShowRequest = "show";
    // The tray's "Capture", asked for by a desktop shortcut.
    static inline const QByteArray CaptureRequest = "capture";
    // The settings dialog, asked for by `quilma --settings`.
    static inline const QByteArray SettingsRequest = "settings";

    // name: file name of the lock and socket in the runtime folder.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    // The running instance removes its lock and socket.
    ~SingleInstance() override;

    // Becomes the running instance, or else hands `request` to the running one. A start
    // while the running one is itself starting, or while it ends, waits for it. Needs no
    // application object, so that a hand-off costs no toolkit start-up.
    Outcome start(const QByteArray &request, int timeoutMs = 5000);
    // The running instance opens its socket; once the application object exists.
    void listen();
    // One German line for the user.
    QString errorString() const { return m_error; }

    // Requests that came before this call are held back and delivered now, in order;
    // later ones as they come.
    void acceptRequests();

    QString socketPath() const { return m_socketPath; }

signals:
    void requestReceived(const QByteArray &request);

private:
    enum class Delivery { Taken, NotReached, NoAnswer };
    bool tryLock();
    Delivery tryDeliver(const QByteArray &request, const QDeadlineTimer &deadline);
    void deliver(const QByteArray &request);

    QString m_name;
    QString m_folder;
    QString m_socketPath;
    QString m_lockPath;
    QString m_error;
    int m_lockFd = -1;
    LocalLineServer *m_server = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_accepting = false;
    std::vector<QByteArray> m_held;
};

// The user's private runtime folder: $XDG_RUNTIME_DIR, else quilma-<uid> in $TMPDIR or
// /tmp, else quilma in the user's cache folder; each one used only when it is a real
// folder of the user's own that nobody else may write. Empty, with the reasons in
// `why`, when none is.
QString userRuntimeDir(QString *why = nullptr);

} // namespace platform
