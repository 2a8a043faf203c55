/*
 * Tests how the registry store file is read, cached and written. A store is parsed once and reused
 * until its content changes, and parsing and lookup stay linear and nearly free of allocations for
 * tens of thousands of entries. Stores that are too large or damaged are set aside, and unreadable
 * ones are reported on stderr and left alone. A writer killed at any stage must leave either the
 * old or the new store. Several tests fork children, some dropping root rights, and collect their
 * stderr and exit codes through pipes.
 */
#include "AllocationCount.h"
#include "Registry.h"
#include "RegistryText.h"
#include "TemporaryRegistry.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace registry = platform::registry;
using registry::Status;

namespace {

const QString Key = QStringLiteral("Quilma");
const QByteArray Header = "Windows Registry Editor Version 5.00\n";

// One key whose path has depth parts "a" below HKEY_CURRENT_USER, with no values. Depth 2 gives
// "[HKEY_CURRENT_USER\a\a]".
QByteArray deepKeyStore(int depth) {
    QByteArray text = Header + "[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i)
        text += "\\a";
    return text + "]\n";
}

// Key Quilma holding Breite = "176", followed by keys Quilma\k0 to Quilma\k(keys-1), each holding
// v = "1". A key block such as k1234 takes 41 bytes, so 5000 keys come to about 200 KB.
QByteArray manyKeysStore(int keys) {
    QByteArray text = Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\"\n";
    for (int i = 0; i < keys; ++i)
        text += "[HKEY_CURRENT_USER\\Quilma\\k" + QByteArray::number(i) + "]\n\"v\"=\"1\"\n";
    return text;
}

// Key Quilma holding Breite = "176" and values v0 to v(values-1), where vi holds the text of i.
QByteArray manyValuesStore(int values) {
    QByteArray text = Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\"\n";
    for (int i = 0; i < values; ++i)
        text += "\"v" + QByteArray::number(i) + "\"=\"" + QByteArray::number(i) + "\"\n";
    return text;
}

// Lists files beside the store whose names are the store's name plus ".beschaedigt-" and any
// suffix. An empty list means no store was set aside.
QStringList setAsideFiles(const QString &storeFile) {
    const QFileInfo store(storeFile);
    return QDir(store.path())
        .entryList({store.fileName() + QStringLiteral(".beschaedigt-*")}, QDir::Files);
}

// status is the raw waitpid status, to be read with WIFEXITED and WEXITSTATUS; it is -1 when the
// pipe could not be made. stderrText is everything the child wrote to stderr.
struct ChildResult {
    int status = 0;
    std::string stderrText;
};

// Runs `body` in a child process with its stderr caught, as an ordinary user when the
// tests run as root (root reads and writes regardless of permissions). The child's exit
// code is what `body` returns.
ChildResult runAsUser(const QString &sharedFolder, const std::function<int()> &body) {
    // Opens the shared folder to everyone, so the child can still work in it after switching
    // users.
    QFile::setPermissions(sharedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    int output[2];
    if (pipe(output) != 0)
        return {-1, {}};
    const pid_t child = fork();
    if (child == 0) {
        // Under root the child switches to group and user 65534, group first, because after setuid
        // a non-root process can no longer change its group. Exit code 99 marks a failed switch.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        // Sends the child's stderr into the pipe. _exit skips the atexit handlers and stdio
        // flushing inherited from the parent.
        dup2(output[1], STDERR_FILENO);
        _exit(body());
    }
    // The parent closes its copy of the write end, or read would never see end of file. It reads
    // everything before waiting, so a child writing a lot to stderr cannot block on a full pipe.
    close(output[1]);
    ChildResult result;
    char buffer[1024];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        result.stderrText.append(buffer, size_t(n));
    close(output[0]);
    waitpid(child, &result.status, 0);
    return result;
}

int lineCount(const std::string &text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Three reads of each store must parse the file once, as counted by storeParses. parseStore may
// take at most one path step per two bytes. The 20000-level store is 40057 bytes, so at most 20028
// steps are allowed for its 20000 parts. Writing a value back must not parse again.
TEST(RegistryStoreFile, DeepOrWideStoresAreParsedOnceInStepsLinearInTheirSize) {
    const std::pair<const char *, QByteArray> cases[] = {
        {"key 4000 levels deep", deepKeyStore(4000)},
        {"key 20000 levels deep", deepKeyStore(20000)},
        {"20000 keys", manyKeysStore(20000)},
        {"20000 values in one key", manyValuesStore(20000)},
    };
    for (const auto &[name, bytes] : cases)
        [&] {
            SCOPED_TRACE(name);
            TemporaryRegistry store;
            putFile(store.userFile(), bytes);

            QElapsedTimer clock;
            clock.start();
            const std::uint64_t before = registry::storeParses();
            // Höhe and CHilfe are absent, so even failed lookups must reuse the one parse.
            for (const char *value : {"Breite", "Höhe", "CHilfe"})
                getValue(registry::HKEY_CURRENT_USER, Key, QString::fromUtf8(value));
            EXPECT_EQ(registry::storeParses() - before, 1u);
            // The time is only reported; no limit is checked on it.
            std::printf("%s (%lld bytes): three settings read in %lld ms\n", name,
                        static_cast<long long>(bytes.size()),
                        static_cast<long long>(clock.elapsed()));

            // One step per part of a key path: no step is repeated for the keys already seen.
            registry::ParseError error;
            const auto hive =
                registry::parseStore(bytes, QStringLiteral("HKEY_CURRENT_USER"), error);
            ASSERT_TRUE(hive) << error.what.toStdString();
            EXPECT_LE(hive->pathSteps, std::uint64_t(bytes.size()) / 2);

            // Writing it back does not spell out every parent of a deep key.
            ASSERT_EQ(putValue(Key, QStringLiteral("Höhe"), registry::REG_SZ, "200"),
                      Status::Success);
            // For the 20000-level store, the file may grow by at most about 4 KB plus 100 bytes.
            // Writing out a separate header for each of the 20000 parents would far exceed that.
            EXPECT_LT(QFileInfo(store.userFile()).size(), bytes.size() * 11 / 10 + 100);
            EXPECT_EQ(registry::storeParses() - before, 1u) << "our own write is not parsed again";
            EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Höhe"))->second,
                      "200");
            EXPECT_EQ(registry::storeParses() - before, 1u);
        }();
}

// A store near the size limit holds some 95000 keys: an allocation or two per key or value
// made start-up wait. The buffers of the hive may grow in steps; nothing may grow per entry.
TEST(RegistryStoreFile, ParsingAndLookingUpMakeNoAllocationPerKeyOrValue) {
    if (!AllocationCount::available())
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    constexpr int Entries = 20000;
    struct Case {
        const char *name;
        QByteArray text;
        QString key;   // looked up in another spelling
        QString value; // of that key; none: only the key is looked up
    };
    // Each lookup spells the stored name in another case, including Größe looked up as GRÖßE.
    // Case-insensitive matching, non-ASCII included, must therefore run without allocating.
    const Case cases[] = {
        {"keys", manyKeysStore(Entries), QStringLiteral("QUILMA\\K19999"), QStringLiteral("V")},
        {"keys of non-ASCII names", manyKeysStore(Entries).replace("\\k", "\\Größe"),
         QStringLiteral("quilma\\GRÖßE19999"), QStringLiteral("V")},
        {"values of one key", manyValuesStore(Entries), QStringLiteral("quilma"),
         QStringLiteral("V19999")},
        {"a key of many levels", deepKeyStore(Entries),
         QString(QStringLiteral("\\A")).repeated(Entries), QString()},
    };
    for (const Case &c : cases)
        [&] {
            SCOPED_TRACE(c.name);
            registry::ParseError error;
            std::optional<registry::Hive> hive;
            {
                AllocationCount parse;
                hive = registry::parseStore(c.text, QStringLiteral("HKEY_CURRENT_USER"), error);
                // 100 is far below the 20000 entries, so even one allocation per entry would fail
                // this check.
                EXPECT_LT(parse.count(), 100u);
            }
            ASSERT_TRUE(hive) << error.line << ": " << error.what.toStdString();
            // More keys plus values than entries shows that the whole store was parsed.
            ASSERT_GT(hive->keys.size() + hive->values.size(), size_t(Entries));

            // A lookup may not allocate at all. count() is read before the ASSERTs, so their own
            // work is not counted.
            AllocationCount lookUp;
            const int key = registry::findKey(*hive, c.key);
            // With no value name, only the key is looked up, as for the deep key, which holds no
            // values.
            const registry::Value *value =
                c.value.isNull() ? nullptr : registry::findValue(*hive, key, c.value);
            EXPECT_EQ(lookUp.count(), 0u);
            ASSERT_GE(key, 0);
            EXPECT_EQ(!value, c.value.isNull());
        }();
}

// The second read must see 208, so the cache has to notice a change of content alone.
TEST(RegistryStoreFile, AChangeOfTheFileByAnotherHandIsReadAgain) {
    TemporaryRegistry store;
    putFile(store.userFile(), Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\"\n");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second, "176");
    // Same size, same folder entry: only the content tells.
    putFile(store.userFile(), Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"208\"\n");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second, "208");
}

// A file that still holds the text parsed last is compared as it is read, part by part.
TEST(RegistryStoreFile, AChangePastTheFirstPartOfALargeFileIsReadToo) {
    TemporaryRegistry store;
    const QByteArray keys = manyKeysStore(5000); // 200 KB
    // Each round rewrites a store of about 200 KB whose Höhe sits in the last key block, far from
    // the start. Going from 176 to 208 keeps the size, and 208 to 2080 adds one byte. Each round
    // must see the new value with exactly one new parse for both reads.
    const QByteArray values[] = {"176", "208", "2080"};
    for (const QByteArray &value : values) {
        putFile(store.userFile(),
                keys + "[HKEY_CURRENT_USER\\Quilma]\n\"Höhe\"=\"" + value + "\"\n");
        const std::uint64_t before = registry::storeParses();
        EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Höhe"))->second,
                  value);
        EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second,
                  "176");
        EXPECT_EQ(registry::storeParses() - before, 1u);
    }
}

TEST(RegistryStoreFile, AStoreAboveFourMegabytesIsDamagedAndSetAside) {
    const QByteArray value = Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\"\n";
    const std::pair<qint64, bool> cases[] = {
        {registry::MaxStoreSize, true},
        {registry::MaxStoreSize + 1, false},
    };
    for (const auto &[size, readable] : cases)
        [&] {
            SCOPED_TRACE(size);
            TemporaryRegistry store;
            QByteArray bytes = value;
            // The padding is a comment line starting with ';' and ending in '\n', so the store
            // stays valid at exactly size bytes. size - bytes.size() - 1 'x's leave room for the
            // final newline.
            bytes += ';';
            bytes += QByteArray(size - bytes.size() - 1, 'x');
            bytes += '\n';
            ASSERT_EQ(bytes.size(), size);
            putFile(store.userFile(), bytes);

            testing::internal::CaptureStderr();
            const auto read = getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"));
            const std::string message = testing::internal::GetCapturedStderr();
            EXPECT_EQ(read.has_value(), readable);
            EXPECT_EQ(setAsideFiles(store.userFile()).size(), readable ? 0 : 1);
            if (!readable) {
                EXPECT_EQ(lineCount(message), 1) << message;
                EXPECT_NE(message.find("größer als 4 MB"), std::string::npos) << message;
                EXPECT_NE(message.find(store.userFile().toStdString()), std::string::npos);
            }
        }();
}

// A store that cannot be read or written is left where it is; each such failure is one
// line on stderr naming the file: once per run for reading, once per failed write.
TEST(RegistryStoreFile, AStoreThatCannotBeReadOrWrittenIsToldOnStderrAndLeftAlone) {
    const QByteArray valid = Header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\"\n";
    struct Case {
        const char *name;
        std::function<void(const QString &folder, const QString &file)> prepare;
        bool writes;
        int lines;
        const char *reason;
    };
    // Each case makes the store unusable for the unprivileged child: a folder stands in the file's
    // place, the file cannot be read, or the settings folder cannot be written.
    const Case cases[] = {
        {"folder in the file's place, read twice",
         [](const QString &, const QString &file) { QDir().mkpath(file); }, false, 1,
         "ist ein Ordner"},
        {"folder in the file's place, written twice",
         [](const QString &, const QString &file) { QDir().mkpath(file); }, true, 2,
         "ist ein Ordner"},
        {"file without read permission, read twice",
         [&](const QString &, const QString &file) {
             putFile(file, valid);
             QFile::setPermissions(file, QFile::WriteOwner);
         },
         false, 1, "keine Berechtigung"},
        {"read-only settings folder, written twice",
         [&](const QString &folder, const QString &file) {
             putFile(file, valid);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         },
         true, 2, "keine Berechtigung"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryRegistry store;
        const QString file = store.userFile();
        const QString folder = QFileInfo(file).path();
        // The body tries twice and returns a nonzero code if any read or write succeeds. Exit code
        // 0 therefore means both tries failed.
        const ChildResult result = runAsUser(store.folder(), [&] {
            c.prepare(folder, file);
            for (int i = 0; i < 2; ++i) {
                if (c.writes && putValue(Key, QStringLiteral("Breite"), registry::REG_SZ, "200") ==
                                    Status::Success)
                    return 1;
                if (!c.writes &&
                    getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite")))
                    return 2;
            }
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
        EXPECT_EQ(lineCount(result.stderrText), c.lines) << result.stderrText;
        EXPECT_NE(result.stderrText.find(file.toStdString()), std::string::npos)
            << result.stderrText;
        EXPECT_NE(result.stderrText.find(c.reason), std::string::npos) << result.stderrText;
        // The store, or the folder in its place, must still be there with nothing set aside: a
        // store that cannot be read is not treated as damaged.
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(setAsideFiles(file).isEmpty());
        // Gives the owner full rights on the settings folder again, so the temporary folder can be
        // removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

namespace {

// Set by the parent before each fork, so the child's hook sees them. stopSignal is the write end
// of the pipe the parent waits on.
registry::WriteStage stopAt;
int stopSignal = -1;

// The writer tells the test where it stands and waits there to be killed.
void stopHere(registry::WriteStage stage) {
    if (stage != stopAt)
        return;
    const char reached = 1;
    [[maybe_unused]] auto ignored = write(stopSignal, &reached, 1);
    // pause returns after any handled signal, so it runs in a loop. Only the parent's SIGKILL ends
    // the child at this stage.
    for (;;)
        pause();
}

// 4096 bytes: n as twelve zero-padded digits, then the letter 'a' + n % 26 repeated. For example,
// n = 27 gives "000000000027" followed by 4084 'b's. A mix of two writes would not equal
// counterValue of its own prefix.
QByteArray counterValue(int n) {
    QByteArray bytes(4096, char('a' + n % 26));
    bytes.replace(0, 12, QByteArray::number(n).rightJustified(12, '0'));
    return bytes;
}

} // namespace

TEST(RegistryStoreFile, AWriterKilledAtEachStageOfAWriteLeavesTheOldOrTheNewStore) {
    using registry::WriteStage;
    TemporaryRegistry store;
    ASSERT_EQ(putValue(Key, QStringLiteral("Breite"), registry::REG_SZ, "176"), Status::Success);
    ASSERT_EQ(putValue(Key, QStringLiteral("Zaehler"), registry::REG_BINARY, counterValue(0)),
              Status::Success);
    // Killed at any of the first three stages, the store must still hold the old counter and the
    // .tmp file must remain. Killed after the rename, the store holds the new counter and no .tmp
    // is left.
    const std::pair<WriteStage, bool> stages[] = {
        {WriteStage::PartWritten, false},
        {WriteStage::Written, false},
        {WriteStage::Synced, false},
        {WriteStage::Renamed, true},
    };
    testing::internal::CaptureStderr();
    int stored = 0;
    // Eight rounds go through the four stages twice. stored follows the counter the store really
    // holds, so each writer writes one more than the last value kept.
    for (int round = 0; round < 8; ++round) {
        const auto [stage, isNew] = stages[round % 4];
        SCOPED_TRACE(round);
        int reached[2];
        ASSERT_EQ(pipe(reached), 0);
        stopAt = stage;
        stopSignal = reached[1];
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child installs the hook and writes. The hook stops it, so it never reaches _exit(0).
        if (child == 0) {
            registry::setWriteHook(stopHere);
            putValue(Key, QStringLiteral("Zaehler"), registry::REG_BINARY,
                     counterValue(stored + 1));
            _exit(0);
        }
        // With the parent's write end closed, read returns 0 instead of hanging if the child dies
        // before its stage, and the ASSERT reports that.
        close(reached[1]);
        char byte = 0;
        ASSERT_EQ(read(reached[0], &byte, 1), 1) << "the writer never reached the stage";
        close(reached[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        EXPECT_EQ(QFile::exists(store.userFile() + QStringLiteral(".tmp")), !isNew);
        const auto value = getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Zaehler"));
        ASSERT_TRUE(value);
        // The first twelve bytes give the counter, and the whole value must equal counterValue of
        // it.
        const int now = value->second.left(12).toInt();
        EXPECT_EQ(value->second, counterValue(now));
        EXPECT_EQ(now, isNew ? stored + 1 : stored);
        stored = now;
        EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second,
                  "176");
    }
    // No killed write may make the store look damaged: nothing may appear on stderr and nothing
    // may be set aside.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(setAsideFiles(store.userFile()).isEmpty());
    // A write after a killed one is not hindered by what it left.
    ASSERT_EQ(putValue(Key, QStringLiteral("Zaehler"), registry::REG_BINARY, counterValue(99)),
              Status::Success);
    // A later write succeeds and leaves no .tmp file behind.
    EXPECT_FALSE(QFile::exists(store.userFile() + QStringLiteral(".tmp")));
}
