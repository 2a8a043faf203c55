/*
 * Holds an exclusive flock on the ".lock" file beside the store file until destruction, when
 * closing the descriptor releases it. On failure the descriptor stays -1 and error_ keeps the
 * errno.
 */
#include "RegistryLock.h"

#include "RegistryFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::registry {

StoreLock::StoreLock(const QString &folder) {
    const QByteArray path = native(storeFileIn(folder) + QStringLiteral(".lock"));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // A signal interrupting the blocking wait only retries it.
    int result;
    do
        result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform::registry
