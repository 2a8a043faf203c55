/*
 * Keeps registry-style keys and values in text files: a writable user store under the XDG config
 * folder and a read-only machine store under the XDG config dirs. Every read loads the store file
 * again, but parsing is skipped while the file's text equals the text parsed last. Every write
 * locks the user store across processes, reloads it, edits a copy, replaces the file in one rename
 * and caches what it wrote. Handles map small numbers to a hive and a key path. A mutex guards the
 * folders, handles, cache and problems already reported.
 */
#include "Registry.h"

#include "ErrorText.h"
#include "RegistryText.h"
#include "RegularFile.h"
#include "StoreProblems.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

using platform::errorText;

const QString StoreName = QStringLiteral("registry.reg");

// What a handle stands for: a hive and the key path below its root, where an empty path is the
// root itself.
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

// Unset or relative values count as absent.
QString absoluteFromEnvironment(const char *variable) {
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? QFile::decodeName(value) : QString();
}

// The user folder is the override, else $XDG_CONFIG_HOME/quilma, else $HOME/.config/quilma, or
// empty when neither variable is absolute. The machine folder uses the first absolute entry of
// XDG_CONFIG_DIRS: "conf:/opt/xdg" gives /opt/xdg/quilma, and with no such entry it is
// /etc/xdg/quilma.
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

// Loops because write may take only part of the bytes or be interrupted. A write of zero bytes
// counts as failure, so the loop cannot spin.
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

// Syncing the folder makes a rename in it durable, and not just the file's content.
bool syncFolder(const QString &folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Creates the folder and its missing parents, private to the user. 0 or the errno.
int makeFolder(const QString &folder) {
    QString path;
    // Creates each prefix in turn, accepting those that already exist: for "/a/b" it tries /a,
    // then /a/b. The final stat catches a path that exists but is not a folder.
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat info {};
    if (::stat(native(folder).constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Permission and read-only errors become AccessDenied; every other errno counts as a write fault.
Status statusOf(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? Status::AccessDenied
                                                               : Status::WriteFault;
}

void printLine(const QString &line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    // Drops everything up to the first space, which is the "Quilma:" prefix. A line without a
    // space is passed whole, because indexOf's -1 plus one is 0.
    tellStoreProblem(line.sliced(line.indexOf(u' ') + 1)); // without the program's name
}

// True the first time for this text in this run.
bool firstTime(const QString &what) {
    // Checking and inserting happen under one lock, so two threads cannot both report the same
    // problem. Callers prefix the text with the kind of problem, so one file can be reported once
    // as unreadable and once as damaged.
    std::lock_guard guard(stateMutex);
    if (reportedOnce.contains(what))
        return false;
    reportedOnce.insert(what);
    return true;
}

void reportUnreadable(const QString &file, int error) {
    if (firstTime(QStringLiteral("lesen:") + file))
        printLine(QStringLiteral("Quilma: Die Einstellungsdatei „%1“ lässt sich nicht lesen "
                                 "(%2); es gelten die Vorgaben.")
                      .arg(file, errorText(error)));
}

// Once per failing write: each is a change the user made that will not last.
void reportUnwritable(const QString &file, const QString &failedPath, int error) {
    // The failing path is named only when it differs from the store, for example the folder or the
    // lock file.
    const QString where = failedPath == file ? QString() : QStringLiteral("„%1“: ").arg(failedPath);
    printLine(QStringLiteral("Quilma: Die Einstellungsdatei „%1“ lässt sich nicht schreiben "
                             "(%2%3); die Änderung gilt nur bis zum Ende des Programms.")
                  .arg(file, where, errorText(error)));
}

WriteHook writeHook = nullptr;

// Lets a hook set with setWriteHook observe each stage of replaceFile; without a hook it does
// nothing.
void reachedStage(WriteStage stage) {
    if (writeHook)
        writeHook(stage);
}

// The new content goes to a temporary file in the same folder, reaches the disk, and
// replaces the store in one rename. 0 or the errno of the failure.
int replaceFile(const QString &folder, const QString &file, const QByteArray &bytes) {
    // The temporary name is the store's name plus ".tmp", so it lies in the same folder as the
    // store. O_NOFOLLOW refuses a symbolic link placed under that name.
    const QByteArray target = native(file);
    const QByteArray temporary = target + ".tmp";
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    // The bytes go in two halves, so a hook sees a half-written temporary file. The store itself
    // is untouched until the rename.
    const qsizetype half = bytes.size() / 2;
    bool written = writeAll(fd, bytes.first(half));
    reachedStage(WriteStage::PartWritten);
    written = written && writeAll(fd, bytes.sliced(half));
    reachedStage(WriteStage::Written);
    // The content reaches the disk before the rename, so once renamed, the store name points at
    // complete data.
    written = written && ::fsync(fd) == 0;
    // The first errno wins: a failed close counts only when every step before it worked.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    reachedStage(WriteStage::Synced);
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    // On failure the temporary file is removed and the old store stays as it was.
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    reachedStage(WriteStage::Renamed);
    return syncFolder(folder) ? 0 : errno;
}

// Serialises the writers of one user store across processes.
class StoreLock {
public:
    // The lock is taken on a separate file, so replacing the store by rename does not drop it.
    // flock blocks until other holders release it and is retried when a signal interrupts it. The
    // lock ends when the destructor closes the descriptor.
    explicit StoreLock(const QString &folder) {
        const QByteArray path = native(folder + u'/' + StoreName + QStringLiteral(".lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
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
    ~StoreLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    bool held() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// ---- Loading, with damaged stores set aside ----

void reportDamage(const QString &file, const ParseError &error, const QString &outcome,
                  bool onlyOnce) {
    if (onlyOnce && !firstTime(QStringLiteral("beschädigt:") + file))
        return;
    const QString where = error.line > 0 ? QStringLiteral("Zeile %1: ").arg(error.line) : QString();
    printLine(QStringLiteral("Quilma: Die Einstellungsdatei „%1“ ist beschädigt (%2%3); %4")
                  .arg(file, where, error.what, outcome));
}

// Renames the damaged store to a name of its own, never over an existing file.
int setAside(const QString &file, QString &aside) {
    // The timestamp has one-second resolution, and from the second attempt on a counter is
    // appended: a clash turns "…-<stamp>" into "…-<stamp>-2". After 99 attempts it gives up with
    // EEXIST.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        aside = file + QStringLiteral(".beschaedigt-") + stamp;
        if (attempt > 1)
            aside += u'-' + QString::number(attempt);
        if (::renameat2(AT_FDCWD, native(file).constData(), AT_FDCWD, native(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        // Here the free name is first checked with lstat, and then an ordinary rename is used.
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

// The last text read of each store file and what it holds, so that a file is parsed once
// per change and not once per value read.
struct ParsedStore {
    QByteArray bytes;
    std::shared_ptr<const Hive> hive;
};
// Keyed by file path. The hive is shared, so readers keep their copy after the entry is replaced.
std::map<QString, ParsedStore> parsedStores;
// Counts actual parses; storeParses reads it.
std::uint64_t parses = 0;

// The text of a store file, or the errno; a file above the size limit is not read. While
// the file holds `known`, the text parsed last, it is compared and not copied: `same` tells
// that it held exactly that, and `bytes` is then left empty.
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
    if (error == 0 && info.st_size > MaxStoreSize)
        tooLarge = true;
    bytes.clear();
    if (error == 0 && !tooLarge) {
        // Comparison is tried only when the file's size equals the known text's size; otherwise
        // the text is read straight into `bytes`.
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
            // A chunk that still matches the known text at the same offset is only counted.
            // Example: a known text of 100,000 bytes read back as 65,536 and then 34,464 matching
            // bytes leaves matched equal to the size, so `same` becomes true.
            if (matching && n <= known.size() - matched &&
                std::memcmp(known.constData() + matched, buffer, size_t(n)) == 0) {
                matched += n;
                continue;
            }
            // At the first differing chunk, the matched prefix is copied from the known text, so
            // `bytes` holds everything read so far.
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
        same = matching && matched == known.size();
        if (matching && !same)
            bytes = known.left(matched); // it shrank while being read
    }
    ::close(fd);
    return error;
}

// The parsed store: a missing file is an empty store; `content` stays empty when the
// file is damaged. Any other failure to read gives its errno.
int readStore(HKEY hive, const QString &file, std::shared_ptr<const Hive> &content,
              ParseError &error) {
    // The cache is looked up under the mutex, the file is read without it, and the cache is
    // updated under it again.
    content.reset();
    ParsedStore last;
    if (!file.isEmpty()) {
        std::lock_guard guard(stateMutex);
        if (auto found = parsedStores.find(file); found != parsedStores.end())
            last = found->second;
    }
    QByteArray bytes;
    bool same = false;
    bool tooLarge = false;
    const int failure =
        file.isEmpty() ? ENOENT : readStoreText(file, last.bytes, bytes, same, tooLarge);
    // A missing file, or no file name because no folder is known, gives an empty store that is not
    // cached.
    if (failure == ENOENT) {
        content = std::make_shared<const Hive>();
        return 0;
    }
    if (failure != 0)
        return failure;
    if (tooLarge) {
        // Too large counts as damaged: `content` stays empty and the error names the limit.
        // Shifting by 20 turns bytes into whole mebibytes.
        error = {0, QStringLiteral("größer als %1 MB").arg(MaxStoreSize >> 20)};
        return 0;
    }
    if (same) {
        content = last.hive;
        return 0;
    }
    std::lock_guard guard(stateMutex);
    ParsedStore &parsed = parsedStores[file];
    // Checked again under the mutex, because another thread may have parsed the same text in the
    // meantime. A parse failure drops the entry, so the next read parses the file again.
    if (!parsed.hive || parsed.bytes != bytes) {
        ++parses;
        auto hiveContent = parseStore(bytes, rootName(hive), error);
        if (!hiveContent) {
            parsedStores.erase(file);
            return 0;
        }
        parsed = {std::move(bytes), std::make_shared<const Hive>(std::move(*hiveContent))};
    }
    content = parsed.hive;
    return 0;
}

// After our own write the new text need not be parsed again.
void rememberWritten(const QString &file, QByteArray bytes, Hive hive) {
    std::lock_guard guard(stateMutex);
    // The cache then holds exactly the written text, so the next read finds the file unchanged and
    // skips parsing.
    parsedStores[file] = {std::move(bytes), std::make_shared<const Hive>(std::move(hive))};
}

// The user store, read with its lock held. A damaged file is moved aside and counts as
// empty; `kept` tells that it could not be moved and so must not be overwritten.
// 0 or the errno of a file that cannot be read.
int loadLocked(const QString &file, std::shared_ptr<const Hive> &hive, bool &kept) {
    ParseError error;
    kept = false;
    if (int failure = readStore(HKEY_CURRENT_USER, file, hive, error); failure != 0)
        return failure;
    if (hive)
        return 0;
    hive = std::make_shared<const Hive>();
    QString aside;
    // A store that cannot be moved aside is reported once per run, because every later load meets
    // it again. A successful move is reported each time, since each one sets aside a different
    // file.
    if (int failure = setAside(file, aside); failure != 0) {
        kept = true;
        reportDamage(file, error,
                     QStringLiteral("sie lässt sich nicht beiseitelegen (%1) und bleibt, wie sie "
                                    "ist; es gelten die Vorgaben, Änderungen werden nicht "
                                    "gespeichert.")
                         .arg(errorText(failure)),
                     true);
    } else {
        reportDamage(
            file, error,
            QStringLiteral("sie wurde nach „%1“ verschoben, es gelten die Vorgaben.").arg(aside),
            false);
    }
    return 0;
}

QString storeFileIn(const QString &folder) {
    return folder.isEmpty() ? QString() : folder + u'/' + StoreName;
}

// The store as it is now; an empty one when it cannot be read, with one line on stderr.
std::shared_ptr<const Hive> loadForReading(HKEY hive) {
    const QString folder = storeFolder(hive);
    const QString file = storeFileIn(folder);
    std::shared_ptr<const Hive> content;
    ParseError error;
    if (int failure = readStore(hive, file, content, error); failure != 0) {
        reportUnreadable(file, failure);
        return std::make_shared<const Hive>();
    }
    if (content)
        return content;
    // A damaged machine store is ignored and left in place.
    if (hive == HKEY_LOCAL_MACHINE) {
        reportDamage(file, error, QStringLiteral("sie wird nicht beachtet."), true);
        return std::make_shared<const Hive>();
    }
    // A damaged user store is read again under the lock, because another process may have moved or
    // rewritten it meanwhile; only then is it set aside.
    StoreLock lock(folder);
    if (!lock.held()) {
        reportDamage(file, error, QStringLiteral("es gelten die Vorgaben."), true);
        return std::make_shared<const Hive>();
    }
    bool kept = false;
    if (int failure = loadLocked(file, content, kept); failure != 0) {
        reportUnreadable(file, failure);
        return std::make_shared<const Hive>();
    }
    return content;
}

// Reads the user store under its lock, lets `change` edit a copy, and writes it back when
// `change` reports a difference. A store that cannot be written is left as it is and
// the failure is told on stderr.
Status modifyUserStore(const std::function<Status(Hive &, bool &changed)> &change) {
    const QString folder = storeFolder(HKEY_CURRENT_USER);
    const QString file = storeFileIn(folder);
    // The folder is empty when neither variable names an absolute folder.
    if (folder.isEmpty()) {
        printLine(QStringLiteral("Quilma: Die Einstellungen lassen sich nicht speichern: weder "
                                 "XDG_CONFIG_HOME noch HOME nennen einen Ordner."));
        return Status::AccessDenied;
    }
    if (int failure = makeFolder(folder); failure != 0) {
        reportUnwritable(file, folder, failure);
        return statusOf(failure);
    }
    StoreLock lock(folder);
    if (!lock.held()) {
        reportUnwritable(file, file + QStringLiteral(".lock"), lock.error());
        return statusOf(lock.error());
    }
    // Reloaded under the lock, so the change applies to what other processes wrote last.
    std::shared_ptr<const Hive> stored;
    bool kept = false;
    if (int failure = loadLocked(file, stored, kept); failure != 0) {
        reportUnwritable(file, file, failure);
        return failure == EACCES ? Status::AccessDenied : Status::ReadFault;
    }
    // A damaged file that could not be set aside must not be overwritten, so the change is
    // refused.
    if (kept)
        return Status::WriteFault;
    // The loaded hive is shared and const, so `change` edits a copy.
    Hive hive = *stored;
    bool changed = false;
    // When `change` fails or reports no difference, nothing is written and its status is returned.
    if (Status status = change(hive, changed); status != Status::Success || !changed)
        return status;
    QByteArray bytes = formatStore(hive, rootName(HKEY_CURRENT_USER));
    if (int failure = replaceFile(folder, file, bytes); failure != 0) {
        reportUnwritable(file, file, failure);
        return statusOf(failure);
    }
    rememberWritten(file, std::move(bytes), std::move(hive));
    return Status::Success;
}

// ---- Handles ----

std::optional<OpenKey> resolve(HKEY key) {
    // The two predefined hives stand for their own roots and never enter the handle table.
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
        // Handle numbers run from 1 up to just below HKEY_CURRENT_USER and then wrap back to 1,
        // skipping numbers still open, so 0 is never handed out.
        lastHandle = lastHandle + 1 >= HKEY_CURRENT_USER ? 1 : lastHandle + 1;
    } while (openKeys.count(lastHandle));
    openKeys.emplace(lastHandle, std::move(key));
    return lastHandle;
}

// The key that `subKey` names below `parent`; `*result` is cleared first.
Status keyBelow(HKEY parent, const QString &subKey, HKEY *result, OpenKey &target) {
    // Once `result` is known to be non-null it is cleared, so each later failure leaves it 0. A
    // `subKey` that joinPath refuses gives InvalidParameter.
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
    // A handle is handed out only for a key that exists in the store as it is now. Machine keys
    // can be opened for reading.
    if (findKey(*loadForReading(target.hive), target.path) < 0)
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
        // A key that already existed adds no keys, so the store is not rewritten, yet a handle is
        // still handed out.
        changed = hive.keys.size() != before;
        return Status::Success;
    });
    if (status == Status::Success)
        *result = allocateHandle(std::move(target));
    return status;
}

Status queryValue(HKEY key, const QString &name, std::uint32_t *type, void *data,
                  std::uint32_t *size) {
    // Without `data`, only the type and the size are returned. With a buffer that is too small,
    // `*size` is set to the needed length and MoreData is returned: a 10-byte value and *size 4
    // give MoreData with *size 10.
    if (data && !size)
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    const std::shared_ptr<const Hive> hive = loadForReading(open->hive);
    const int stored = findKey(*hive, open->path);
    const Value *value = stored >= 0 ? findValue(*hive, stored, name) : nullptr;
    if (!value)
        return Status::NotFound;
    const QByteArrayView bytes = valueData(*hive, *value);
    const auto length = std::uint32_t(bytes.size());
    if (type)
        *type = value->type;
    if (data && *size < length) {
        *size = length;
        return Status::MoreData;
    }
    if (data && length > 0) // an empty value may have no bytes at all to copy from
        std::memcpy(data, bytes.data(), length);
    if (size)
        *size = length;
    return Status::Success;
}

Status setValue(HKEY key, const QString &name, std::uint32_t type, const void *data,
                std::uint32_t size) {
    // Rejected before any file is touched: a size without data, control characters in the name, or
    // a value or name over its limit.
    if ((!data && size > 0) || hasControlCharacter(name) || size > MaxValueSize ||
        name.size() > MaxValueName)
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    if (open->hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    const QByteArrayView bytes(static_cast<const char *>(data), qsizetype(size));
    return modifyUserStore([&](Hive &hive, bool &changed) {
        const int stored = ensureKey(hive, open->path);
        const Value *old = findValue(hive, stored, name);
        // Writing the same type and bytes again leaves the file untouched.
        changed = !old || old->type != type || valueData(hive, *old) != bytes;
        if (changed)
            storeValue(hive, stored, name, type, bytes);
        return Status::Success;
    });
}

Status closeKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return Status::Success;
    std::lock_guard guard(stateMutex);
    // Closing a handle a second time gives InvalidHandle.
    return openKeys.erase(key) ? Status::Success : Status::InvalidHandle;
}

void setStoreFolders(const QString &userFolder, const QString &machineFolder) {
    std::lock_guard guard(stateMutex);
    // An empty folder makes storeFolder use the environment again; the new folders apply from the
    // next store access.
    userFolderOverride = userFolder;
    machineFolderOverride = machineFolder;
}

QString storeFile(HKEY hive) {
    return storeFileIn(storeFolder(hive));
}

std::uint64_t storeParses() {
    std::lock_guard guard(stateMutex);
    return parses;
}

void setWriteHook(WriteHook hook) {
    writeHook = hook;
}

} // namespace platform::registry
