/*
 * Carries one-line requests and answers over a Unix-domain stream socket using plain system calls.
 * On the server side, listen makes a non-blocking socket, and its notifier calls acceptClients.
 * That accepts every waiting connection and gives each its own notifier and buffer in m_clients,
 * keyed by descriptor. readClient gathers bytes up to the first newline, hands the trimmed line to
 * the handler, writes the answer and drops the client. close, which runs before each listen and on
 * destruction, releases the notifier, client entries and socket. On the client side, sendLocalLine
 * connects, sends the line with a newline, and polls until an answer line arrives, the peer closes
 * or the deadline passes.
 */
#include "LocalSocket.h"

#include "ErrorText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The address is zeroed first, so the copied path stays zero-terminated; a path of exactly
// sizeof(sun_path) bytes is refused because no room would remain for that zero.
bool socketAddress(const QString &path, sockaddr_un &address) {
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Clamped at zero, so a deadline already past makes poll return at once instead of being handed a
// negative wait.
int remainingMs(qint64 deadlineMs) {
    return int(qMax<qint64>(0, QDeadlineTimer(deadlineMs).remainingTime()));
}

} // namespace

struct LocalLineServer::Client {
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
};

LocalLineServer::LocalLineServer(Handler handler, qsizetype maxLineBytes, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_maxLineBytes(maxLineBytes) {}

LocalLineServer::~LocalLineServer() {
    close();
}

bool LocalLineServer::listen(const QString &path) {
    close();
    sockaddr_un address{};
    if (!socketAddress(path, address)) {
        m_error = QStringLiteral("der Pfad ist zu lang");
        return false;
    }
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = errorText(errno);
        return false;
    }
    ::unlink(address.sun_path);
    // Made with no rights for others from the start, not narrowed after the bind.
    const mode_t oldMask = ::umask(0077);
    // errno is saved at once, so the umask call in between cannot change the bind error that is
    // reported.
    const bool bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    const int bindError = errno;
    ::umask(oldMask);
    if (!bound || ::listen(m_fd, 16) != 0) {
        m_error = errorText(bound ? errno : bindError);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalLineServer::acceptClients);
    return true;
}

void LocalLineServer::close() {
    m_clients.clear();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void LocalLineServer::acceptClients() {
    for (;;) {
        // The listening socket is non-blocking, so the loop ends when no connection is waiting and
        // accept4 fails.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto client = std::make_unique<Client>();
        client->notifier = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
        connect(client->notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { readClient(fd); });
        m_clients[fd] = std::move(client);
    }
}

void LocalLineServer::readClient(int fd) {
    const auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    Client &client = *found->second;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero means the peer closed; any other read error also ends the connection.
    if (n <= 0) {
        dropClient(fd);
        return;
    }
    client.received.append(buffer, qsizetype(n));
    const qsizetype end = client.received.indexOf('\n');
    // With no newline yet, the client waits for more, unless the buffer has grown past the limit:
    // with a limit of 256, a 256-byte read is kept and one more byte drops the client.
    if (end < 0) {
        if (client.received.size() > m_maxLineBytes)
            dropClient(fd);
        return;
    }
    // Bytes after the first newline are discarded, since the connection ends after this one
    // answer.
    const QByteArray line = client.received.left(end).trimmed();
    // The answer is a few bytes: the socket buffer always takes them at once.
    const QByteArray answer = m_handler(line);
    [[maybe_unused]] const ssize_t written = ::write(fd, answer.constData(), size_t(answer.size()));
    dropClient(fd);
}

void LocalLineServer::dropClient(int fd) {
    m_clients.erase(fd);
    ::close(fd);
}

// The socket blocks, so the deadline bounds only the wait for the answer, not connect or send.
LocalLineReply sendLocalLine(const QString &path, const QByteArray &line, qint64 deadlineMs) {
    LocalLineReply reply;
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return reply;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    reply.connected = true;
    const QByteArray message = line + '\n';
    // A short or failed send leaves connected true and answered false.
    if (::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) ==
        ssize_t(message.size())) {
        pollfd wait{fd, POLLIN, 0};
        while (!reply.answer.contains('\n') && ::poll(&wait, 1, remainingMs(deadlineMs)) > 0) {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                reply.closed = true;
                break;
            }
            reply.answer.append(buffer, qsizetype(n));
        }
    }
    // The answer keeps its line end and any bytes that followed it in the same read.
    reply.answered = reply.answer.contains('\n');
    ::close(fd);
    return reply;
}

} // namespace platform
