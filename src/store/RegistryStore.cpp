/*
 * Finds the user and machine store files, reads them through a cache of parsed hives, sets damaged
 * user files aside and writes user changes. Every read goes through readStore, which reuses the
 * cached Hive when the file's bytes are unchanged and parses otherwise. modifyUserStore takes the
 * StoreLock, loads through loadLocked, lets the caller edit a copy, writes the formatted text back
 * and caches what it wrote, so the next read skips parsing. The folder overrides, the set of
 * messages already printed and the cache are shared across threads under stateMutex. Problems are
 * printed on stderr and passed to tellStoreProblem.
 */
#include "RegistryStore.h"

#include "ErrorText.h"
#include "RegistryFiles.h"
#include "RegistryLock.h"
#include "RegistryText.h"
#include "StoreProblems.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::registry {
namespace {

using platform::errorText;

// Guards everything below; the store files are guarded by the file lock.
std::mutex stateMutex;
// Empty means no override; set by setStoreFolders and read by storeFolder.
QString userFolderOverride, machineFolderOverride;
// Keys are a kind prefix plus the file path, so a file's unreadable and damaged reports are
// counted apart.
QSet<QString> reportedOnce;

QString rootName(HKEY hive) {
    return hive == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

// Only an absolute path counts; an unset, empty or relative variable gives an empty string, as if
// it were unset.
QString absoluteFromEnvironment(const char *variable) {
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? QFile::decodeName(value) : QString();
}

// For the user store: the override, else $XDG_CONFIG_HOME, else $HOME/.config, each with the
// store's subfolder; with neither variable absolute the result is empty. For the machine store:
// the first absolute entry of XDG_CONFIG_DIRS, e.g. "rel:/usr/etc:/opt" gives /usr/etc, else
// /etc/xdg.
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

// Permission and read-only file system errors map to AccessDenied; every other errno to
// WriteFault.
Status statusOf(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? Status::AccessDenied
                                                               : Status::WriteFault;
}

void printLine(const QString &line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    // Everything up to the first space is dropped; with no space indexOf gives -1, so the slice
    // starts at 0 and the whole line is kept.
    tellStoreProblem(line.sliced(line.indexOf(u' ') + 1)); // without the program's name
}

// True the first time for this text in this run.
bool firstTime(const QString &what) {
    // Checking and inserting under one lock keeps two threads from both printing the same message.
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
    // The failing path is named only when it is not the store file itself, e.g. the folder or the
    // lock file.
    const QString where = failedPath == file ? QString() : QStringLiteral("„%1“: ").arg(failedPath);
    printLine(QStringLiteral("Quilma: Die Einstellungsdatei „%1“ lässt sich nicht schreiben "
                             "(%2%3); die Änderung gilt nur bis zum Ende des Programms.")
                  .arg(file, where, errorText(error)));
}

void reportDamage(const QString &file, const ParseError &error, const QString &outcome,
                  bool onlyOnce) {
    // A line number of 0, as for an oversized file, leaves out the line prefix.
    if (onlyOnce && !firstTime(QStringLiteral("beschädigt:") + file))
        return;
    const QString where = error.line > 0 ? QStringLiteral("Zeile %1: ").arg(error.line) : QString();
    printLine(QStringLiteral("Quilma: Die Einstellungsdatei „%1“ ist beschädigt (%2%3); %4")
                  .arg(file, where, error.what, outcome));
}

// The last text read of each store file and what it holds, so that a file is parsed once
// per change and not once per value read.
struct ParsedStore {
    // Compared with the next read's bytes to tell whether the file changed.
    QByteArray bytes;
    // Shared, so a reader keeps its snapshot while the cache entry is replaced.
    std::shared_ptr<const Hive> hive;
};
// Keyed by store file path; a file that fails to parse has no entry.
std::map<QString, ParsedStore> parsedStores;
// Counts real parses only; cache hits do not add to it.
std::uint64_t parses = 0;

// The parsed store: a missing file is an empty store; `content` stays empty when the
// file is damaged. Any other failure to read gives its errno.
int readStore(HKEY hive, const QString &file, std::shared_ptr<const Hive> &content,
              ParseError &error) {
    // A null result after a 0 return is how the caller learns the file is damaged.
    content.reset();
    ParsedStore last;
    // An empty file name (no folder found) skips the cache and is treated below as a missing file.
    if (!file.isEmpty()) {
        std::lock_guard guard(stateMutex);
        if (auto found = parsedStores.find(file); found != parsedStores.end())
            last = found->second;
    }
    QByteArray bytes;
    bool same = false;
    bool tooLarge = false;
    // readStoreText gets the cached bytes and sets `same` when the file still holds them.
    const int failure =
        file.isEmpty() ? ENOENT : readStoreText(file, last.bytes, bytes, same, tooLarge);
    if (failure == ENOENT) {
        content = std::make_shared<const Hive>();
        return 0;
    }
    if (failure != 0)
        return failure;
    if (tooLarge) {
        error = {0, QStringLiteral("größer als %1 MB").arg(MaxStoreSize >> 20)};
        return 0;
    }
    if (same) {
        content = last.hive;
        return 0;
    }
    // The mutex was released while reading, so another thread may have parsed these bytes
    // meanwhile; comparing again reuses its result instead of parsing twice.
    std::lock_guard guard(stateMutex);
    ParsedStore &parsed = parsedStores[file];
    if (!parsed.hive || parsed.bytes != bytes) {
        ++parses;
        auto hiveContent = parseStore(bytes, rootName(hive), error);
        if (!hiveContent) {
            // Drops the entry operator[] may just have made, or the last good one, so no old hive
            // answers for a damaged file.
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
    // Caches exactly the written bytes, so the next readStore sees `same` and skips the parse.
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
    // Only a damaged file leaves `hive` null after a 0 return.
    if (hive)
        return 0;
    hive = std::make_shared<const Hive>();
    QString aside;
    // Moving the file aside under the lock lets the next write start from an empty store.
    if (int failure = setAside(file, aside); failure != 0) {
        kept = true;
        // Reported once per run, since every later call finds the same file still in place; a
        // successful move is reported each time because each move concerns a new damaged file.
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

} // namespace

// Reads without the lock first. Only a damaged user store takes the lock and loads again through
// loadLocked, which rereads the file, since a writer may have replaced it, and sets it aside if it
// is still damaged. A damaged machine store is ignored and never moved.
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
    if (hive == HKEY_LOCAL_MACHINE) {
        reportDamage(file, error, QStringLiteral("sie wird nicht beachtet."), true);
        return std::make_shared<const Hive>();
    }
    StoreLock lock(folder);
    if (!lock.held()) {
        reportDamage(file, error, QStringLiteral("es gelten die Vorgaben."), true);
        return std::make_shared<const Hive>();
    }
    bool kept = false;
    // `kept` does not matter here: nothing is written.
    if (int failure = loadLocked(file, content, kept); failure != 0) {
        reportUnreadable(file, failure);
        return std::make_shared<const Hive>();
    }
    return content;
}

Status modifyUserStore(const std::function<Status(Hive &, bool &changed)> &change) {
    const QString folder = storeFolder(HKEY_CURRENT_USER);
    const QString file = storeFileIn(folder);
    // An empty folder means storeFolder found neither an override nor an absolute XDG_CONFIG_HOME
    // or HOME.
    if (folder.isEmpty()) {
        printLine(QStringLiteral("Quilma: Die Einstellungen lassen sich nicht speichern: weder "
                                 "XDG_CONFIG_HOME noch HOME nennen einen Ordner."));
        return Status::AccessDenied;
    }
    // The folder must exist before the lock, since the lock file lives in it.
    if (int failure = makeFolder(folder); failure != 0) {
        reportUnwritable(file, folder, failure);
        return statusOf(failure);
    }
    StoreLock lock(folder);
    if (!lock.held()) {
        reportUnwritable(file, file + QStringLiteral(".lock"), lock.error());
        return statusOf(lock.error());
    }
    std::shared_ptr<const Hive> stored;
    bool kept = false;
    if (int failure = loadLocked(file, stored, kept); failure != 0) {
        reportUnwritable(file, file, failure);
        // EACCES gives AccessDenied; any other read error gives ReadFault.
        return failure == EACCES ? Status::AccessDenied : Status::ReadFault;
    }
    // A damaged file that could not be moved aside is never overwritten; its damage has already
    // been reported.
    if (kept)
        return Status::WriteFault;
    // Edits go to a copy, so the cached hive shared with readers stays as it was if the change or
    // the write fails.
    Hive hive = *stored;
    bool changed = false;
    // The change's own status is returned unchanged; Success with nothing changed writes nothing.
    if (Status status = change(hive, changed); status != Status::Success || !changed)
        return status;
    QByteArray bytes = formatStore(hive, rootName(HKEY_CURRENT_USER));
    if (int failure = replaceFile(folder, file, bytes); failure != 0) {
        reportUnwritable(file, file, failure);
        return statusOf(failure);
    }
    // Cached only after the file was replaced, so the cache never holds text that is not on disk.
    rememberWritten(file, std::move(bytes), std::move(hive));
    return Status::Success;
}

// Empty folders restore the lookup from the environment.
void setStoreFolders(const QString &userFolder, const QString &machineFolder) {
    std::lock_guard guard(stateMutex);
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

} // namespace platform::registry
