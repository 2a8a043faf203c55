/*
 * Replaces a file's contents so that readers of the target see either the old bytes or all of the
 * new ones. The bytes go into a new file, created exclusively in the same directory. Its
 * permissions are set from the old file, it is flushed to disk, and only then is it renamed onto
 * the target. The first failing step's errno is returned, and on any failure the new file is
 * unlinked. writeFileAtomically turns that errno into a message with errorText.
 */
#include "AtomicFile.h"

#include "ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int writeAll(int fd, const QByteArray &bytes) {
    // write() may store fewer bytes than asked, so the loop continues from where it stopped. EINTR
    // is retried, and a write of 0 bytes, which would loop forever, counts as a full disk.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// A new file of its own beside the target, created with the usual permissions (the umask
// applies) and never over an existing one.
int createBeside(const QByteArray &target, QByteArray &temporary) {
    // The random base-36 suffix makes a clash unlikely. On EEXIST another name is tried, up to 100
    // times. Any other error returns -1 at once with errno set, and after 100 clashes errno is
    // still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            target + ".quilma-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

int replaceFileAtomically(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    // A link is resolved to its final file, so the rename replaces that file and not the link. A
    // dangling link fails exists() and is replaced as a plain path.
    const QByteArray target =
        QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    // errno still holds the failure from open().
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes);
    // Only the permission bits are copied; without an old file, the new file keeps the mode it was
    // created with.
    if (error == 0 && existed && ::fchmod(fd, old.st_mode & 0777) != 0)
        error = errno;
    // Space on some file systems is only taken when the data is flushed.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // close() runs even after a failure so the descriptor is released; its error counts only if
    // nothing failed before.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    // An unlink error is ignored, so the first failure is what the caller sees.
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    const int failure = replaceFileAtomically(path, bytes);
    if (failure != 0 && error)
        *error = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                     .arg(path, errorText(failure));
    return failure == 0;
}

} // namespace platform
