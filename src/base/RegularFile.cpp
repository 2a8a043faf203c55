/*
 * Reads a whole regular file on a detached worker thread while the caller waits on a condition
 * variable. readInto opens through openRegularFile and raises a shared progress counter after each
 * 64 KiB chunk. readRegularFile restarts its stall timer whenever that counter moves, and returns
 * either the worker's result once done is set or a stalled result. sizeText and fileContentProblem
 * turn limits and outcomes into German text.
 */
#include "RegularFile.h"

#include "ErrorText.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// What the reader and the waiting caller share; whoever leaves last frees it.
struct SharedRead {
    std::mutex mutex;
    std::condition_variable changed;
    FileContent content;
    qint64 progress = 0;
    bool done = false;
};

void readInto(const QByteArray &nativePath, qint64 maxSize, SharedRead &shared) {
    FileContent content;
    const int fd = openRegularFile(nativePath, content.error);
    if (fd >= 0) {
        struct stat info {};
        // A file already larger than maxSize is refused before any read; the reserve uses the size
        // seen now, which may change while reading.
        if (::fstat(fd, &info) == 0 && info.st_size > maxSize)
            content.tooLarge = true;
        else
            content.bytes.reserve(qsizetype(info.st_size));
        char buffer[65536];
        while (!content.tooLarge) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A read interrupted by a signal is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                content.error = errno;
            // Zero means end of file and a negative count an error already recorded; both end the
            // loop.
            if (n <= 0)
                break;
            // Checked per chunk against the bytes actually read, not against the size from fstat.
            if (content.bytes.size() + n > maxSize) {
                content.tooLarge = true; // it grew while being read
                break;
            }
            content.bytes.append(buffer, n);
            std::lock_guard guard(shared.mutex);
            shared.progress += n;
            shared.changed.notify_all();
        }
        ::close(fd);
    }
    // Partial data is never handed out: a result is the whole file, or an error or flag with empty
    // bytes.
    if (content.tooLarge || content.error != 0)
        content.bytes.clear();
    std::lock_guard guard(shared.mutex);
    shared.content = std::move(content);
    shared.done = true;
    shared.changed.notify_all();
}

} // namespace

QString sizeText(qint64 bytes) {
    // Uses the largest unit that divides the size exactly: 4194304 gives "4 MB" and 65536 "64 KB",
    // but 1536 stays "1536 Bytes".
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 Bytes").arg(bytes);
}

int openRegularFile(const QByteArray &nativePath, int &error) {
    error = 0;
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO or for a device; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    // fstat checks the very file that was opened; once it is known to be regular, O_NONBLOCK is
    // cleared so the reads that follow block normally.
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = NotRegularFile;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FileContent readRegularFile(const QString &path, qint64 maxSize, std::chrono::milliseconds stall) {
    if (path.isEmpty())
        return {{}, ENOENT, false, false};
    auto shared = std::make_shared<SharedRead>();
    // The thread holds its own copy of the shared_ptr, so the state outlives this call when the
    // caller gives up first.
    std::thread([nativePath = QFile::encodeName(path), maxSize, shared] {
        readInto(nativePath, maxSize, *shared);
    }).detach();
    std::unique_lock lock(shared->mutex);
    for (;;) {
        // The timer restarts from each new progress value, so a slow file keeps the caller waiting
        // as long as some chunk arrives within stall.
        const qint64 before = shared->progress;
        if (shared->changed.wait_for(lock, stall,
                                     [&] { return shared->done || shared->progress != before; })) {
            if (shared->done)
                return std::move(shared->content);
            continue;
        }
        // The worker keeps running; its result is dropped with the last reference to the shared
        // state.
        FileContent stalled;
        stalled.stalled = true;
        return stalled;
    }
}

QString fileContentProblem(const FileContent &content, qint64 maxSize) {
    if (content.stalled)
        return QStringLiteral("sie antwortet nicht; das Lesen wurde abgebrochen");
    if (content.tooLarge)
        return QStringLiteral("größer als %1").arg(sizeText(maxSize));
    if (content.error != 0)
        return errorText(content.error);
    return {};
}

} // namespace platform
