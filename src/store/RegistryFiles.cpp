/*
 * Does the store's file work with raw POSIX calls. It creates folders, replaces the store
 * atomically through a temporary file and sets a damaged file aside. It also reads a store while
 * comparing it with the text parsed last. Each fallible call gives 0 or an errno. Replacement
 * reports its stages to an optional hook, which can act between the two halves of the write, after
 * the sync and after the rename.
 */
#include "RegistryFiles.h"

#include "Registry.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

const QString StoreName = QStringLiteral("registry.reg");

// Loops until every byte is out. A short write continues where it stopped and an interrupted one
// is retried. A failed or zero-length write gives false.
bool writeAll(int fd, QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Syncing the folder makes the rename durable, not only the file's content.
bool syncFolder(const QString &folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

WriteHook writeHook = nullptr;

void reachedStage(WriteStage stage) {
    if (writeHook)
        writeHook(stage);
}

} // namespace

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

QString storeFileIn(const QString &folder) {
    return folder.isEmpty() ? QString() : folder + u'/' + StoreName;
}

int makeFolder(const QString &folder) {
    QString path;
    // Creates each level from the root in turn, and a level that already exists is accepted.
    // Example: /x/y makes /x, then /x/y.
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    // The final stat catches a last part that exists as something other than a folder, which
    // mkdir's EEXIST would let through.
    struct stat info {};
    if (::stat(native(folder).constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int replaceFile(const QString &folder, const QString &file, const QByteArray &bytes) {
    const QByteArray target = native(file);
    // The temporary sits beside the target, so the rename stays within one file system.
    const QByteArray temporary = target + ".tmp";
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    // The write is split in two so the hook can run between the halves.
    const qsizetype half = bytes.size() / 2;
    bool written = writeAll(fd, bytes.first(half));
    reachedStage(WriteStage::PartWritten);
    written = written && writeAll(fd, bytes.sliced(half));
    reachedStage(WriteStage::Written);
    written = written && ::fsync(fd) == 0;
    // The errno of the first failure is kept; a failing close counts only when nothing failed
    // before.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    reachedStage(WriteStage::Synced);
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    // On any failure the temporary is removed and the store keeps its old content.
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    reachedStage(WriteStage::Renamed);
    // A failed folder sync is reported although the new content is already in place.
    return syncFolder(folder) ? 0 : errno;
}

int setAside(const QString &file, QString &aside) {
    // The first attempt uses the bare stamp. Later attempts add -2 and up, so a second damaged
    // store within the same second gets its own name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        aside = file + QStringLiteral(".beschaedigt-") + stamp;
        if (attempt > 1)
            aside += u'-' + QString::number(attempt);
        // RENAME_NOREPLACE fails with EEXIST instead of overwriting an earlier set-aside file.
        if (::renameat2(AT_FDCWD, native(file).constData(), AT_FDCWD, native(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        // Without it, lstat stands in: a taken name moves on to the next attempt, and otherwise a
        // plain rename is tried.
        if (errno == EINVAL) { // a file system without the no-replace rename
            struct stat info {};
            if (::lstat(native(aside).constData(), &info) == 0)
                continue;
            if (::rename(native(file).constData(), native(aside).constData()) == 0)
                return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    // When every name tried is taken, the result is EEXIST.
    return EEXIST;
}

int readStoreText(const QString &file, const QByteArray &known, QByteArray &bytes, bool &same,
                  bool &tooLarge) {
    tooLarge = false;
    same = false;
    int error = 0;
    const int fd = openRegularFile(native(file), error);
    if (fd < 0)
        return error;
    struct stat info {};
    error = ::fstat(fd, &info) == 0 ? 0 : errno;
    // A file over the limit is left unread and tooLarge is set, while the error stays 0.
    if (error == 0 && info.st_size > MaxStoreSize)
        tooLarge = true;
    bytes.clear();
    if (error == 0 && !tooLarge) {
        // Comparison starts only when the size equals that of the known text; otherwise bytes are
        // copied from the first read on.
        bool matching = !known.isEmpty() && info.st_size == known.size();
        qsizetype matched = 0;
        if (!matching)
            bytes.reserve(qsizetype(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            // A chunk equal to the known text at the current offset is counted, not copied.
            if (matching && n <= known.size() - matched &&
                std::memcmp(known.constData() + matched, buffer, size_t(n)) == 0) {
                matched += n;
                continue;
            }
            // At the first mismatch the matched prefix is copied from `known`, so `bytes` holds
            // the file from its start.
            if (matching) {
                matching = false;
                bytes.reserve(std::max(qsizetype(info.st_size), matched + n));
                bytes.append(known.constData(), matched);
            }
            bytes.append(buffer, n);
            // A file that grew while being read.
            if (bytes.size() > MaxStoreSize) {
                tooLarge = true;
                break;
            }
        }
        // Example: known text of 100 bytes and a file of the same 100 bytes give `same` true and
        // `bytes` empty. If the file ends after 60 matching bytes, `bytes` becomes those 60.
        same = matching && matched == known.size();
        if (matching && !same)
            bytes = known.left(matched); // it shrank while being read
    }
    ::close(fd);
    return error;
}

void setWriteHook(WriteHook hook) {
    // Replaces any earlier hook; null turns the stage reports off.
    writeHook = hook;
}

} // namespace platform::registry
