#pragma once

// One-line requests between two processes of the same user over a Unix-domain socket.
// Plain system calls and the event loop's notifier, so that a start of the program does not
// load a network library for it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace platform {

// Listens on a socket file that only its owner may use. Each client sends one line; the
// handler's answer goes back and the connection is closed.
class LocalLineServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QByteArray &line)>;

    // Lines longer than maxLineBytes end their connection unanswered.
    LocalLineServer(Handler handler, qsizetype maxLineBytes, QObject *parent = nullptr);
    ~LocalLineServer() override;

    // Replaces whatever stands under path. False, with errorString(), when it cannot.
    bool listen(const QString &path);
    void close();
    QString errorString() const { return m_error; }

private:
    struct Client;
    void acceptClients();
    void readClient(int fd);
    void dropClient(int fd);

    Handler m_handler;
    qsizetype m_maxLineBytes;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::map<int, std::unique_ptr<Client>> m_clients;
    QString m_error;
};

// Sends one line to the server at path and waits until deadlineMs (a monotonic time from
// QDeadlineTimer) for its one-line answer.
struct LocalLineReply {
    bool connected = false; // false: nobody listens there
    bool answered = false;
    bool closed = false; // the server ended the connection (with or without an answer)
    QByteArray answer;   // with its line end
};
LocalLineReply sendLocalLine(const QString &path, const QByteArray &line, qint64 deadlineMs);

} // namespace platform
