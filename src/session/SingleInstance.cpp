#include "SingleInstance.h"

#include "ErrorText.h"
#include "LocalSocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray Received = "ok\n";
// A request is one short line; anything longer is not from this program.
constexpr qint64 MaxRequestBytes = 256;

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// Why `folder` must not hold the lock and the socket; empty when it may. With `create`,
// a missing folder is made first, private to the user.
QString unsafeFolder(const QString &folder, bool create) {
    const QByteArray path = native(folder);
    if (create && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errorText(errno);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return errorText(errno);
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("ist ein symbolischer Verweis");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("ist kein Ordner");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("gehört einem anderen Benutzer");
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        // Our own folder made by hand too open: close it rather than pass it by.
        if (!create || ::chmod(path.constData(), 0700) != 0)
            return QStringLiteral("andere dürfen darin schreiben");
    }
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return errorText(errno);
    return {};
}

} // namespace

QString userRuntimeDir(QString *why) {
    struct Candidate {
        QString folder;
        bool create;
        bool makeParent = false; // a home without a cache folder yet
    };
    std::vector<Candidate> candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/'))
        candidates.push_back({runtime, false});
    const QString own = QStringLiteral("/quilma-%1").arg(::geteuid());
    const QString tmp = qEnvironmentVariable("TMPDIR");
    if (tmp.startsWith(u'/') && QDir::cleanPath(tmp) != QStringLiteral("/tmp"))
        candidates.push_back({QDir::cleanPath(tmp) + own, true});
    candidates.push_back({QStringLiteral("/tmp") + own, true});
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(u'/') && qEnvironmentVariable("HOME").startsWith(u'/'))
        cache = qEnvironmentVariable("HOME") + QStringLiteral("/.cache");
    if (cache.startsWith(u'/'))
        candidates.push_back({cache + QStringLiteral("/quilma"), true, true});

    QStringList reasons;
    for (const Candidate &candidate : candidates) {
        if (candidate.makeParent)
            QDir().mkpath(QFileInfo(candidate.folder).path());
        const QString unsafe = unsafeFolder(candidate.folder, candidate.create);
        if (unsafe.isEmpty())
            return candidate.folder;
        reasons += QStringLiteral("„%1“ %2").arg(candidate.folder, unsafe);
    }
    if (why)
        *why = reasons.join(QStringLiteral("; "));
    return {};
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() {
    if (m_lockFd < 0)
        return;
    if (m_server)
        m_server->close();
    ::unlink(native(m_socketPath).constData());
    // Removed while still held: a start that opened it before sees that it is gone.
    ::unlink(native(m_lockPath).constData());
    ::close(m_lockFd);
}

SingleInstance::Outcome SingleInstance::start(const QByteArray &request, int timeoutMs) {
    QString why;
    m_folder = userRuntimeDir(&why);
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("Quilma kann nicht starten: kein sicherer Ordner für die "
                                 "Sperrdatei (%1).")
                      .arg(why);
        return Outcome::Failed;
    }
    m_lockPath = m_folder + u'/' + m_name + QStringLiteral(".lock");
    m_socketPath = m_folder + u'/' + m_name + QStringLiteral(".sock");

    // The running instance may be starting (locked, not yet listening), re-listening, or
    // ending (listening no more, lock not yet released): keep trying both ways.
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (tryLock())
            return Outcome::Running;
        if (!m_error.isEmpty())
            return Outcome::Failed;
        switch (tryDeliver(request, deadline)) {
        case Delivery::Taken:
            return Outcome::Delivered;
        case Delivery::NoAnswer:
            m_error = QStringLiteral("Quilma läuft schon, hat aber nicht geantwortet (Socket "
                                     "„%1“).")
                          .arg(m_socketPath);
            return Outcome::Failed;
        case Delivery::NotReached:
            break;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    m_error = QStringLiteral("Quilma läuft schon (Sperrdatei „%1“), antwortet aber nicht über "
                             "„%2“. Bitte das laufende Quilma beenden und neu starten.")
                  .arg(m_lockPath, m_socketPath);
    return Outcome::Failed;
}

bool SingleInstance::tryLock() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd =
            ::open(native(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_error = QStringLiteral("Quilma kann nicht starten: die Sperrdatei „%1“ lässt sich "
                                     "nicht öffnen (%2).")
                          .arg(m_lockPath, errorText(errno));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The file may have been removed by an instance that just ended: the lock counts
        // only on the file that stands under the name.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(native(m_lockPath).constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The process id, for a person looking; the lock itself is what counts.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
                std::perror("Quilma: Sperrdatei");
            m_lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

// Once the request is written it is not sent again: a second "capture" would be a second
// capture. Only a running instance that went away without an answer is tried anew.
SingleInstance::Delivery SingleInstance::tryDeliver(const QByteArray &request,
                                                    const QDeadlineTimer &deadline) {
    const LocalLineReply reply = sendLocalLine(m_socketPath, request, deadline.deadline());
    if (!reply.connected)
        return Delivery::NotReached;
    if (reply.answer == Received)
        return Delivery::Taken;
    return reply.closed ? Delivery::NotReached : Delivery::NoAnswer;
}

void SingleInstance::listen() {
    if (!m_server) {
        m_server = new LocalLineServer(
            [this](const QByteArray &request) {
                // Delivered once the answer is on its way, as a queued call.
                QMetaObject::invokeMethod(
                    this, [this, request] { deliver(request); }, Qt::QueuedConnection);
                return Received;
            },
            MaxRequestBytes, this);
        // A socket removed behind our back (a tidy-up of the folder) is made again, so
        // that later starts still find this instance.
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            if (!QFileInfo::exists(m_socketPath))
                listen();
            else if (!m_watcher->files().contains(m_socketPath))
                m_watcher->addPath(m_socketPath);
        });
    }
    m_watcher->removePath(m_socketPath);
    // Whatever stands under the name is a leftover: the lock says no one else listens.
    if (!m_server->listen(m_socketPath)) {
        std::fprintf(stderr,
                     "Quilma: Der Instanz-Socket „%s“ lässt sich nicht öffnen (%s); "
                     "ein weiterer Start erreicht dieses Quilma nicht.\n",
                     qPrintable(m_socketPath), qPrintable(m_server->errorString()));
        return;
    }
    m_watcher->addPath(m_socketPath);
}

void SingleInstance::deliver(const QByteArray &request) {
    if (m_accepting)
        emit requestReceived(request);
    else
        m_held.push_back(request);
}

void SingleInstance::acceptRequests() {
    m_accepting = true;
    const std::vector<QByteArray> held = std::exchange(m_held, {});
    for (const QByteArray &request : held)
        emit requestReceived(request);
}

} // namespace platform
