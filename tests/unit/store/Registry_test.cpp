/*
 * Tests the registry API over store files in a temporary folder. Values keep their type and exact
 * bytes in a .reg-style text file, and handles follow open, query, close and delete rules with
 * status codes. Names match without regard to case, and the machine hive is read-only. Store paths
 * follow the XDG variables. Damaged stores are set aside once and never overwritten, and two
 * processes writing at once lose nothing.
 */
#include "Registry.h"
#include "TemporaryRegistry.h"

#include <QDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace registry = platform::registry;
using registry::Status;

namespace {

const QString Key = QStringLiteral("Quilma");

// Files beside the store with the set-aside suffix; how many there are tells whether a damaged
// store was moved.
QStringList setAsideFiles(const QString &storeFile) {
    const QFileInfo store(storeFile);
    return QDir(store.path())
        .entryList({store.fileName() + QStringLiteral(".beschaedigt-*")}, QDir::Files);
}

} // namespace

TEST(Registry, ValuesKeepTheirTypeAndExactBytesThroughTheFile) {
    struct Case {
        const char *name;
        std::uint32_t type;
        QByteArray bytes;
        const char *line; // how the file shows it
    };
    const Case cases[] = {
        {"Breite", registry::REG_SZ, "176", "\"Breite\"=\"176\""},
        {"Höhe", registry::REG_SZ, "Größe \"x\" C:\\tmp", "\"Höhe\"=\"Größe \\\"x\\\" C:\\\\tmp\""},
        {"leer", registry::REG_SZ, "", "\"leer\"=\"\""},
        {"mitNul", registry::REG_SZ, QByteArray("ab\0", 3), "\"mitNul\"=hex(1):61,62,00"},
        {"Zeilen", registry::REG_SZ, "a\nb", "\"Zeilen\"=hex(1):61,0a,62"},
        {"kaputt", registry::REG_SZ, "\xff", "\"kaputt\"=hex(1):ff"},
        {"bin", registry::REG_BINARY, QByteArray("\x01\x00", 2), "\"bin\"=hex:01,00"},
        {"binLeer", registry::REG_BINARY, "", "\"binLeer\"=hex:"},
        {"zahl", registry::REG_DWORD, QByteArray("\x2a\x00\x00\x80", 4), "\"zahl\"=dword:8000002a"},
        {"kurz", registry::REG_DWORD, "\x2a", "\"kurz\"=hex(4):2a"},
        {"q", registry::REG_QWORD, QByteArray(8, '\x11'), "\"q\"=hex(b):11,11,11,11,11,11,11,11"},
        {"", registry::REG_SZ, "Vorgabe", "@=\"Vorgabe\""},
        {"@", registry::REG_SZ, "at", "\"@\"=\"at\""},
        {"Anführung\"\\", registry::REG_SZ, "n", "\"Anführung\\\"\\\\\"=\"n\""},
    };
    TemporaryRegistry store;
    // All values go into one key before the file is read once, so the checks see the final written
    // form.
    for (const Case &c : cases)
        ASSERT_EQ(putValue(Key, QString::fromUtf8(c.name), c.type, c.bytes), Status::Success)
            << c.name;
    const QByteArray text = fileBytes(store.userFile());
    // The header is followed by a blank line and then the key, which exists only because values
    // were written to it.
    EXPECT_TRUE(
        text.startsWith("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"))
        << text.constData();
    for (const Case &c : cases)
        [&] {
            const QString name = QString::fromUtf8(c.name);
            EXPECT_TRUE(text.contains(QByteArray(c.line) + '\n')) << c.line << "\n"
                                                                  << text.constData();
            const auto value = getValue(registry::HKEY_CURRENT_USER, Key, name);
            ASSERT_TRUE(value) << c.name;
            EXPECT_EQ(value->first, c.type) << c.name;
            EXPECT_EQ(value->second, c.bytes) << c.name;
        }();
}

// With no buffer, queryValue gives the type and the size, 4 for "abcd". With a 3-byte buffer it
// returns MoreData, sets size to the needed 4, and the buffer's first byte stays 0. With 8 bytes
// it copies 4 and sets size to 4. A closed handle gives InvalidHandle, also on a second close.
TEST(Registry, AQueryWithoutBufferGivesTypeAndSizeAndASmallBufferIsRefused) {
    TemporaryRegistry store;
    ASSERT_EQ(putValue(Key, QStringLiteral("x"), registry::REG_BINARY, "abcd"), Status::Success);
    registry::HKEY key = 0;
    ASSERT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, Key, &key), Status::Success);
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("x"), &type, nullptr, &size),
              Status::Success);
    EXPECT_EQ(type, registry::REG_BINARY);
    EXPECT_EQ(size, 4u);
    // Every out parameter may be null, and the call still succeeds for an existing value.
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("x"), nullptr, nullptr, nullptr),
              Status::Success);
    char buffer[8] = {};
    size = 3;
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("x"), nullptr, buffer, &size),
              Status::MoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 0);
    size = sizeof buffer;
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("x"), nullptr, buffer, &size),
              Status::Success);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(QByteArray(buffer, 4), "abcd");
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("y"), &type, nullptr, &size),
              Status::NotFound);
    EXPECT_EQ(registry::closeKey(key), Status::Success);
    EXPECT_EQ(registry::closeKey(key), Status::InvalidHandle);
    EXPECT_EQ(registry::queryValue(key, QStringLiteral("x"), &type, nullptr, &size),
              Status::InvalidHandle);
}

// Two writes that differ only in case reach the same key and value, and the second overwrites the
// first. The file keeps the first spelling, Teil and Höhe, with the new data 2, so Ö must match ö.
TEST(Registry, KeyPathsAndValueNamesIgnoreCase) {
    TemporaryRegistry store;
    ASSERT_EQ(
        putValue(QStringLiteral("Quilma\\Teil"), QStringLiteral("Höhe"), registry::REG_SZ, "1"),
        Status::Success);
    ASSERT_EQ(
        putValue(QStringLiteral("QUILMA\\teil"), QStringLiteral("HÖHE"), registry::REG_SZ, "2"),
        Status::Success);
    const auto value = getValue(registry::HKEY_CURRENT_USER, QStringLiteral("quilma\\TEIL"),
                                QStringLiteral("höhe"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->second, "2");
    // One key and one value, under the spelling first written.
    const QByteArray text = fileBytes(store.userFile());
    EXPECT_EQ(text.count("[HKEY_CURRENT_USER\\Quilma\\Teil]"), 1) << text.constData();
    EXPECT_EQ(text.count("\"Höhe\"=\"2\""), 1) << text.constData();
    EXPECT_FALSE(text.contains("HÖHE"));
}

// Deleting by another spelling removes the value. A second delete gives NotFound, a zero handle
// gives InvalidHandle, and the machine hive gives AccessDenied. Erster stays before Letzter in the
// file. Quilma\Leer\Tief keeps its value even though its parent Leer holds none.
TEST(Registry, ADeletedValueIsGoneAndEveryOtherKeyAndValueStaysInItsOrder) {
    TemporaryRegistry store;
    for (const char *name : {"Erster", "WapPasswort", "Letzter"})
        ASSERT_EQ(putValue(Key, QString::fromUtf8(name), registry::REG_SZ, name), Status::Success);
    ASSERT_EQ(putValue(QStringLiteral("Quilma\\Leer\\Tief"), QStringLiteral("x"),
                       registry::REG_DWORD, QByteArray(4, '\1')),
              Status::Success);
    registry::HKEY key = 0;
    ASSERT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, Key, &key), Status::Success);
    EXPECT_EQ(registry::deleteValue(key, QStringLiteral("wappasswort")), Status::Success);
    EXPECT_EQ(registry::deleteValue(key, QStringLiteral("WapPasswort")), Status::NotFound);
    registry::closeKey(key);
    EXPECT_EQ(registry::deleteValue(0, QStringLiteral("Erster")), Status::InvalidHandle);
    EXPECT_EQ(registry::deleteValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("Erster")),
              Status::AccessDenied);

    EXPECT_FALSE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("WapPasswort")));
    const QByteArray text = fileBytes(store.userFile());
    EXPECT_FALSE(text.contains("WapPasswort")) << text.constData();
    const qsizetype first = text.indexOf("\"Erster\"=\"Erster\"");
    const qsizetype last = text.indexOf("\"Letzter\"=\"Letzter\"");
    EXPECT_TRUE(first >= 0 && last > first) << text.constData();
    const auto deep = getValue(registry::HKEY_CURRENT_USER, QStringLiteral("Quilma\\Leer\\Tief"),
                               QStringLiteral("x"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->first, registry::REG_DWORD);
    EXPECT_EQ(deep->second, QByteArray(4, '\1'));
    // A value added afterwards is found, so the store's tables were rebuilt whole.
    ASSERT_EQ(putValue(Key, QStringLiteral("Neu"), registry::REG_SZ, "n"), Status::Success);
    EXPECT_TRUE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("neu")));
    EXPECT_TRUE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("letzter")));
}

// openKey on a missing key sets the handle to 0 even though it held 77, and does not create the
// store file. createKey on A\B\C makes A and A\B as well. Paths are relative to the handle given,
// so C is not found directly below A.
TEST(Registry, OpeningAMissingKeyFailsWithHandleZeroAndParentsOfACreatedKeyExist) {
    TemporaryRegistry store;
    registry::HKEY key = 77;
    EXPECT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, Key, &key), Status::NotFound);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(registry::closeKey(0), Status::InvalidHandle);
    EXPECT_FALSE(QFile::exists(store.userFile())) << "reading must not create the store";

    ASSERT_EQ(registry::createKey(registry::HKEY_CURRENT_USER, QStringLiteral("A\\B\\C"), &key),
              Status::Success);
    EXPECT_NE(key, 0u);
    registry::HKEY child = 0;
    // An empty path gives a second handle to the same key, which is closed on its own.
    EXPECT_EQ(registry::openKey(key, {}, &child), Status::Success);
    registry::closeKey(child);
    registry::closeKey(key);
    for (const char *path : {"A", "a\\b", "A\\B\\C"}) {
        EXPECT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, QString::fromUtf8(path), &key),
                  Status::Success)
            << path;
        registry::closeKey(key);
    }
    // A key below an open key.
    ASSERT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, QStringLiteral("A"), &key),
              Status::Success);
    EXPECT_EQ(registry::openKey(key, QStringLiteral("B\\C"), &child), Status::Success);
    EXPECT_EQ(registry::openKey(key, QStringLiteral("C"), &child), Status::NotFound);
    registry::closeKey(key);
}

// The machine store is written by the test itself. Reading works with a lowercase path and value
// name. createKey gives AccessDenied and leaves the handle at 0, setValue gives AccessDenied too,
// and neither file changes. The user hive does not see machine values.
TEST(Registry, TheMachineHiveIsReadOnly) {
    TemporaryRegistry store;
    const QByteArray machine = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                               "\"PATH\"=\"/usr/bin/hardinfo\"\n";
    putFile(store.machineFile(), machine);
    const auto path = QStringLiteral("software\\microsoft\\shared tools\\msinfo");
    const auto value = getValue(registry::HKEY_LOCAL_MACHINE, path, QStringLiteral("path"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->second, "/usr/bin/hardinfo");

    registry::HKEY key = 0;
    EXPECT_EQ(registry::createKey(registry::HKEY_LOCAL_MACHINE, path, &key), Status::AccessDenied);
    EXPECT_EQ(key, 0u);
    ASSERT_EQ(registry::openKey(registry::HKEY_LOCAL_MACHINE, path, &key), Status::Success);
    EXPECT_EQ(registry::setValue(key, QStringLiteral("PATH"), registry::REG_SZ, "x", 1),
              Status::AccessDenied);
    registry::closeKey(key);
    EXPECT_EQ(fileBytes(store.machineFile()), machine);
    EXPECT_FALSE(QFile::exists(store.userFile()));
    EXPECT_FALSE(getValue(registry::HKEY_CURRENT_USER, path, QStringLiteral("path")));
}

// With no store folders set, storeFile derives paths from the environment. XDG_CONFIG_HOME gives
// the user store, and the first absolute entry of XDG_CONFIG_DIRS gives the machine store;
// "relative" is skipped. /etc/xdg is used when XDG_CONFIG_DIRS is unset, and $HOME/.config when
// XDG_CONFIG_HOME is empty. Any other hive value gives an empty path.
TEST(Registry, StoresFollowTheXdgFolders) {
    registry::setStoreFolders({}, {});
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME"), oldDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", "/home/x/.cfg");
    qputenv("XDG_CONFIG_DIRS", "relative:/opt/xdg:/etc/xdg");
    EXPECT_EQ(registry::storeFile(registry::HKEY_CURRENT_USER),
              QStringLiteral("/home/x/.cfg/quilma/registry.reg"));
    EXPECT_EQ(registry::storeFile(registry::HKEY_LOCAL_MACHINE),
              QStringLiteral("/opt/xdg/quilma/registry.reg"));
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(registry::storeFile(registry::HKEY_LOCAL_MACHINE),
              QStringLiteral("/etc/xdg/quilma/registry.reg"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(registry::storeFile(registry::HKEY_CURRENT_USER),
              QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/.config/quilma/registry.reg"));
    EXPECT_EQ(registry::storeFile(0x80000003), QString());
    qputenv("XDG_CONFIG_HOME", oldHome);
    qputenv("XDG_CONFIG_DIRS", oldDirs);
}

// The parser must accept a UTF-8 byte order mark, CR LF line ends, ';' comment lines and a
// lowercase hive name. It must also accept blanks around '=', a hex list continued after a
// trailing backslash, and a two-digit dword, stored as four little-endian bytes.
TEST(Registry, HandWrittenFilesWithCommentsContinuationsAndWindowsLineEndsAreRead) {
    TemporaryRegistry store;
    putFile(store.userFile(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                              "; Einstellungen\r\n"
                              "\r\n"
                              "[hkey_current_user\\Quilma]\r\n"
                              "\"Breite\" = \"176\"\r\n"
                              "\"bin\"=hex:01,02,\\\r\n"
                              "  03,04\r\n"
                              "\"d\"=dword:2a\r\n");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second, "176");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("bin"))->second,
              "\x01\x02\x03\x04");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("d"))->second,
              QByteArray("\x2a\0\0\0", 4));
    EXPECT_TRUE(setAsideFiles(store.userFile()).isEmpty());
}

// Each entry breaks the store in a different way. Examples are no header, an unclosed quote, a bad
// hex byte, a value before any key, a key of the other hive, invalid UTF-8, text after a value,
// NUL bytes and an overlong line. Both reads fail, but the file is moved aside only once with its
// bytes intact, and one stderr line names both paths. A later write starts a fresh store without
// Breite.
TEST(Registry, ADamagedStoreGivesDefaultsIsSetAsideWithOneLineOnStderrAndIsNeverOverwritten) {
    const QByteArray header = "Windows Registry Editor Version 5.00\n";
    const QByteArray damaged[] = {
        "Breite=176\n",
        header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"176\n",
        header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=hex:1,zz\n",
        header + "\"Breite\"=\"176\"\n",
        header + "[HKEY_LOCAL_MACHINE\\Quilma]\n",
        header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"\xff\"\n",
        header + "[HKEY_CURRENT_USER\\Quilma\n",
        header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"1\" Rest\n",
        QByteArray("\0\0\0\0", 4),
        header + "[HKEY_CURRENT_USER\\Quilma]\n\"Breite\"=\"" +
            QByteArray(registry::MaxStoreLine, 'a') + "\"\n",
    };
    for (const QByteArray &bytes : damaged)
        [&] {
            SCOPED_TRACE(bytes.constData());
            TemporaryRegistry store;
            putFile(store.userFile(), bytes);

            testing::internal::CaptureStderr();
            EXPECT_FALSE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite")));
            EXPECT_FALSE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite")));
            const std::string message = testing::internal::GetCapturedStderr();

            const QStringList aside = setAsideFiles(store.userFile());
            ASSERT_EQ(aside.size(), 1);
            const QString asidePath = QFileInfo(store.userFile()).path() + u'/' + aside.front();
            EXPECT_EQ(fileBytes(asidePath), bytes);
            EXPECT_FALSE(QFile::exists(store.userFile()));
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
            EXPECT_NE(message.find(store.userFile().toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(asidePath.toStdString()), std::string::npos) << message;

            ASSERT_EQ(putValue(Key, QStringLiteral("Höhe"), registry::REG_SZ, "200"),
                      Status::Success);
            EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Höhe"))->second,
                      "200");
            EXPECT_FALSE(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite")));
            EXPECT_EQ(fileBytes(asidePath), bytes);
        }();
}

// A write also finds the damaged store. It moves the store aside with "beschädigt" on stderr, then
// writes the value to a new store.
TEST(Registry, AWriteSetsADamagedStoreAsideBeforeWritingAFreshOne) {
    TemporaryRegistry store;
    putFile(store.userFile(), "kaputt");
    testing::internal::CaptureStderr();
    ASSERT_EQ(putValue(Key, QStringLiteral("Breite"), registry::REG_SZ, "176"), Status::Success);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("beschädigt"), std::string::npos) << message;
    const QStringList aside = setAsideFiles(store.userFile());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(store.userFile()).path() + u'/' + aside.front()), "kaputt");
    EXPECT_EQ(getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite"))->second, "176");
}

// A damaged machine file is reported with its path and treated as empty, so openKey gives
// NotFound. The file is neither moved nor changed.
TEST(Registry, ADamagedMachineStoreIsIgnoredButLeftInPlace) {
    TemporaryRegistry store;
    putFile(store.machineFile(), "kaputt");
    testing::internal::CaptureStderr();
    registry::HKEY key = 0;
    EXPECT_EQ(registry::openKey(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), &key),
              Status::NotFound);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(store.machineFile().toStdString()), std::string::npos) << message;
    EXPECT_EQ(fileBytes(store.machineFile()), "kaputt");
}

// The temporary folder and the settings folder become read-only for everyone, so the damaged store
// cannot be renamed aside. The lock file beside it stays writable.
TEST(Registry, ADamagedStoreThatCannotBeSetAsideIsNotOverwritten) {
    TemporaryRegistry store;
    const QString folder = QFileInfo(store.userFile()).path();
    const QString lock = store.userFile() + QStringLiteral(".lock");
    putFile(store.userFile(), "kaputt");
    putFile(lock, {});
    const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(store.folder(), all | enter);
    QFile::setPermissions(lock, all | write);
    QFile::setPermissions(folder, all | enter); // nobody may rename in it
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root writes anywhere, so the writer runs as an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        dup2(output[1], STDERR_FILENO);
        const bool written =
            putValue(Key, QStringLiteral("Breite"), registry::REG_SZ, "1") == Status::Success;
        const bool read =
            getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("Breite")).has_value();
        // Exits 0 only if both the write and the read failed.
        _exit(written || read ? 1 : 0);
    }
    close(output[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, size_t(n));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Gives the owner full rights on the settings folder again, so the temporary folder can be
    // removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(fileBytes(store.userFile()), "kaputt");
    EXPECT_TRUE(setAsideFiles(store.userFile()).isEmpty());
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("nicht beiseitelegen"), std::string::npos) << message;
}

// Two children block on a pipe read until the parent closes both ends, so they begin writing
// together. Each writes 25 values named "child-i" holding child·1000 + i, so 1-7 holds 1007. All
// 50 must be found afterwards.
TEST(Registry, TwoProcessesWritingAtOnceLoseNoValue) {
    TemporaryRegistry store;
    constexpr int writes = 25;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // The child closes its copy of the write end, or its read would never see end of file.
            close(start[1]);
            char go;
            [[maybe_unused]] auto ignored = read(start[0], &go, 1);
            bool ok = true;
            for (int i = 0; i < writes; ++i)
                ok &= putValue(Key, QStringLiteral("%1-%2").arg(c).arg(i), registry::REG_SZ,
                               QByteArray::number(c * 1000 + i)) == Status::Success;
            _exit(ok ? 0 : 1);
        }
    }
    close(start[0]);
    close(start[1]); // both start now
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < writes; ++i) {
            const auto value =
                getValue(registry::HKEY_CURRENT_USER, Key, QStringLiteral("%1-%2").arg(c).arg(i));
            ASSERT_TRUE(value) << c << "-" << i;
            EXPECT_EQ(value->second, QByteArray::number(c * 1000 + i));
        }
}
