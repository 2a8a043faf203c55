#include "Registry.h"

#include "RegistryText.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

const QString StoreName = QStringLiteral("registry.reg");

struct OpenKey {
    HKEY hive = 0;
    QString path;
};

// Guards everything below; the store files are guarded by the file lock.
std::mutex stateMutex;
QString userFolderOverride, machineFolderOverride;
std::map<HKEY, OpenKey> openKeys;
HKEY lastHandle = 0;
QSet<QString> reportedOnce;

QString rootName(HKEY hive) {
    return hive == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

// ---- Files ----

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

QString absoluteFromEnvironment(const char *variable) {
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? QFile::decodeName(value) : QString();
}

QString storeFolder(HKEY hive) {
    std::lock_guard guard(stateMutex);
    if (hive == HKEY_CURRENT_USER) {
        if (!userFolderOverride.isEmpty())
            return userFolderOverride;
        QString base = absoluteFromEnvironment("XDG_CONFIG_HOME");
        if (base.isEmpty()) {
            const QString home = absoluteFromEnvironment("HOME");
            if (home.isEmpty())
                return {};
            base = home + QStringLiteral("/.config");
        }
        return base + QStringLiteral("/quilma");
    }
    if (hive == HKEY_LOCAL_MACHINE) {
        if (!machineFolderOverride.isEmpty())
            return machineFolderOverride;
        QString base = QStringLiteral("/etc/xdg");
        if (const char *dirs = std::getenv("XDG_CONFIG_DIRS")) {
            for (const QString &dir : QFile::decodeName(dirs).split(u':', Qt::SkipEmptyParts)) {
                if (dir.startsWith(u'/')) {
                    base = dir;
                    break;
                }
            }
        }
        return base + QStringLiteral("/quilma");
    }
    return {};
}

// 0 or the errno of the failure.
int readWholeFile(const QString &file, QByteArray &bytes) {
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            ::close(fd);
            return error;
        }
        bytes.append(buffer, n);
    }
}

bool writeAll(int fd, const QByteArray &bytes) {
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

bool syncFolder(const QString &folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Creates the folder and its missing parents, private to the user.
bool makeFolder(const QString &folder) {
    QString path;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    return ::stat(native(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status statusOf(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? Status::AccessDenied
                                                               : Status::WriteFault;
}

// The new content goes to a temporary file in the same folder, reaches the disk, and
// replaces the store in one rename.
Status replaceFile(const QString &folder, const QString &file, const QByteArray &bytes) {
    const QByteArray target = native(file);
    const QByteArray temporary = target + ".tmp";
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return statusOf(errno);
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return Status::WriteFault;
    }
    return syncFolder(folder) ? Status::Success : Status::WriteFault;
}

// Serialises the writers of one user store across processes.
class StoreLock {
public:
    explicit StoreLock(const QString &folder) {
        const QByteArray path = native(folder + u'/' + StoreName + QStringLiteral(".lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return;
        int result;
        do
            result = ::flock(fd_, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// ---- Loading, with damaged stores set aside ----

void reportDamage(const QString &file, const ParseError &error, const QString &outcome,
                  bool onlyOnce) {
    if (onlyOnce) {
        std::lock_guard guard(stateMutex);
        if (reportedOnce.contains(file))
            return;
        reportedOnce.insert(file);
    }
    const QString line =
        QStringLiteral("Quilma: Die Einstellungsdatei „%1“ ist beschädigt (Zeile %2: %3); %4")
            .arg(file, QString::number(error.line), error.what, outcome);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Renames the damaged store to a name of its own, never over an existing file.
int setAside(const QString &file, QString &aside) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        aside = file + QStringLiteral(".beschaedigt-") + stamp;
        if (attempt > 1)
            aside += u'-' + QString::number(attempt);
        if (::renameat2(AT_FDCWD, native(file).constData(), AT_FDCWD, native(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return 0;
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
    return EEXIST;
}

// The parsed store; a missing file is an empty store; nothing when it is damaged.
Status readStore(HKEY hive, const QString &file, std::optional<Hive> &content, ParseError &error) {
    QByteArray bytes;
    const int failure = file.isEmpty() ? ENOENT : readWholeFile(file, bytes);
    if (failure == ENOENT || failure == ENOTDIR) {
        content = Hive{};
        return Status::Success;
    }
    if (failure != 0)
        return failure == EACCES ? Status::AccessDenied : Status::ReadFault;
    content = parseStore(bytes, rootName(hive), error);
    return Status::Success;
}

// The user store, read with its lock held. A damaged file is moved aside and counts as
// empty; `kept` tells that it could not be moved and so must not be overwritten.
Status loadLocked(const QString &file, Hive &hive, bool &kept) {
    std::optional<Hive> content;
    ParseError error;
    kept = false;
    if (Status status = readStore(HKEY_CURRENT_USER, file, content, error);
        status != Status::Success)
        return status;
    if (content) {
        hive = std::move(*content);
        return Status::Success;
    }
    hive = Hive{};
    QString aside;
    if (int failure = setAside(file, aside); failure != 0) {
        kept = true;
        reportDamage(file, error,
                     QStringLiteral("sie lässt sich nicht beiseitelegen (%1) und bleibt, wie sie "
                                    "ist; es gelten die Vorgaben, Änderungen werden nicht "
                                    "gespeichert.")
                         .arg(QString::fromLocal8Bit(std::strerror(failure))),
                     true);
    } else {
        reportDamage(
            file, error,
            QStringLiteral("sie wurde nach „%1“ verschoben, es gelten die Vorgaben.").arg(aside),
            false);
    }
    return Status::Success;
}

Status loadForReading(HKEY hive, Hive &content) {
    const QString folder = storeFolder(hive);
    const QString file = folder.isEmpty() ? QString() : folder + u'/' + StoreName;
    std::optional<Hive> parsed;
    ParseError error;
    if (Status status = readStore(hive, file, parsed, error); status != Status::Success)
        return status;
    if (parsed) {
        content = std::move(*parsed);
        return Status::Success;
    }
    content = Hive{};
    if (hive == HKEY_LOCAL_MACHINE) {
        reportDamage(file, error, QStringLiteral("sie wird nicht beachtet."), true);
        return Status::Success;
    }
    StoreLock lock(folder);
    if (!lock.held()) {
        reportDamage(file, error, QStringLiteral("es gelten die Vorgaben."), true);
        return Status::Success;
    }
    bool kept = false;
    return loadLocked(file, content, kept);
}

// Reads the user store under its lock, lets `change` edit it, and writes it back when
// `change` reports a difference.
Status modifyUserStore(const std::function<Status(Hive &, bool &changed)> &change) {
    const QString folder = storeFolder(HKEY_CURRENT_USER);
    if (folder.isEmpty() || !makeFolder(folder))
        return Status::AccessDenied;
    StoreLock lock(folder);
    if (!lock.held())
        return Status::WriteFault;
    const QString file = folder + u'/' + StoreName;
    Hive hive;
    bool kept = false;
    if (Status status = loadLocked(file, hive, kept); status != Status::Success)
        return status;
    if (kept)
        return Status::WriteFault;
    bool changed = false;
    if (Status status = change(hive, changed); status != Status::Success || !changed)
        return status;
    return replaceFile(folder, file, formatStore(hive, rootName(HKEY_CURRENT_USER)));
}

// ---- Handles ----

std::optional<OpenKey> resolve(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return OpenKey{key, {}};
    std::lock_guard guard(stateMutex);
    auto found = openKeys.find(key);
    if (found == openKeys.end())
        return std::nullopt;
    return found->second;
}

HKEY allocateHandle(OpenKey key) {
    std::lock_guard guard(stateMutex);
    do {
        lastHandle = lastHandle + 1 >= HKEY_CURRENT_USER ? 1 : lastHandle + 1;
    } while (openKeys.count(lastHandle));
    openKeys.emplace(lastHandle, std::move(key));
    return lastHandle;
}

// The key that `subKey` names below `parent`; `*result` is cleared first.
Status keyBelow(HKEY parent, const QString &subKey, HKEY *result, OpenKey &target) {
    if (!result)
        return Status::InvalidParameter;
    *result = 0;
    auto base = resolve(parent);
    if (!base)
        return Status::InvalidHandle;
    auto path = joinPath(base->path, subKey);
    if (!path)
        return Status::InvalidParameter;
    target = {base->hive, *path};
    return Status::Success;
}

} // namespace

Status openKey(HKEY parent, const QString &subKey, HKEY *result) {
    OpenKey target;
    if (Status status = keyBelow(parent, subKey, result, target); status != Status::Success)
        return status;
    Hive hive;
    if (Status status = loadForReading(target.hive, hive); status != Status::Success)
        return status;
    if (!findKey(hive, target.path))
        return Status::NotFound;
    *result = allocateHandle(std::move(target));
    return Status::Success;
}

Status createKey(HKEY parent, const QString &subKey, HKEY *result) {
    OpenKey target;
    if (Status status = keyBelow(parent, subKey, result, target); status != Status::Success)
        return status;
    if (target.hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    Status status = modifyUserStore([&](Hive &hive, bool &changed) {
        const auto before = hive.keys.size();
        ensureKey(hive, target.path);
        changed = hive.keys.size() != before;
        return Status::Success;
    });
    if (status == Status::Success)
        *result = allocateHandle(std::move(target));
    return status;
}

Status queryValue(HKEY key, const QString &name, std::uint32_t *type, void *data,
                  std::uint32_t *size) {
    if (data && !size)
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    Hive hive;
    if (Status status = loadForReading(open->hive, hive); status != Status::Success)
        return status;
    Key *stored = findKey(hive, open->path);
    Value *value = stored ? findValue(*stored, name) : nullptr;
    if (!value)
        return Status::NotFound;
    const auto length = std::uint32_t(value->data.size());
    if (type)
        *type = value->type;
    if (data && *size < length) {
        *size = length;
        return Status::MoreData;
    }
    if (data)
        std::memcpy(data, value->data.constData(), length);
    if (size)
        *size = length;
    return Status::Success;
}

Status setValue(HKEY key, const QString &name, std::uint32_t type, const void *data,
                std::uint32_t size) {
    if ((!data && size > 0) || hasControlCharacter(name))
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    if (open->hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    Value value{name, type, QByteArray(static_cast<const char *>(data), qsizetype(size))};
    return modifyUserStore([&](Hive &hive, bool &changed) {
        Key &stored = ensureKey(hive, open->path);
        const Value *old = findValue(stored, name);
        changed = !old || old->type != type || old->data != value.data;
        if (changed)
            storeValue(stored, std::move(value));
        return Status::Success;
    });
}

Status closeKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return Status::Success;
    std::lock_guard guard(stateMutex);
    return openKeys.erase(key) ? Status::Success : Status::InvalidHandle;
}

void setStoreFolders(const QString &userFolder, const QString &machineFolder) {
    std::lock_guard guard(stateMutex);
    userFolderOverride = userFolder;
    machineFolderOverride = machineFolder;
}

QString storeFile(HKEY hive) {
    const QString folder = storeFolder(hive);
    return folder.isEmpty() ? QString() : folder + u'/' + StoreName;
}

} // namespace platform::registry
