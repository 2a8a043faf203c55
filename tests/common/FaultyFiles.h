#pragma once

// Files that fail the program's readers and writers as the world does: a FIFO in place of
// a file (opening it for reading waits for a writer), a regular file whose reads never
// answer (a hung network mount, made here with FUSE), and a file system that is full.
// The mounts need root and the tools; where they are missing, ok() is false and why() says
// what was missing, for a skip with a clear message.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

inline bool makeFifo(const QString &path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// True once `path` is listed as a mount point, within `ms`.
inline bool awaitMount(const QString &path, bool mounted, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    do {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (table.open(QIODevice::ReadOnly) &&
            table.readAll().contains(' ' + QFile::encodeName(path) + ' ') == mounted)
            return true;
        QThread::msleep(20); // polling a condition, not a timed wait
    } while (clock.elapsed() < ms);
    return false;
}

inline bool isRoot() {
    return ::geteuid() == 0;
}

// A folder whose every file name is a regular file of 4096 bytes whose read never returns.
class HangingMount {
public:
    explicit HangingMount(const QString &folder) : m_folder(folder) {
        QDir().mkpath(folder);
        if (!isRoot() || !QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_why = QStringLiteral("FUSE needs root and /dev/fuse");
            return;
        }
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(QUILMA_TEST_SUPPORT_DIR "/hang_fs.py"), folder});
        if (!m_server.waitForStarted() || !awaitMount(folder, true)) {
            m_why = QStringLiteral("hang_fs.py did not mount (python3-fusepy installed?)");
            return;
        }
        m_ok = true;
    }
    ~HangingMount() {
        // Unmounting lazily lets the reads that still wait return with an error.
        QProcess::execute(QStringLiteral("fusermount"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), m_folder});
        m_server.kill();
        m_server.waitForFinished();
    }
    HangingMount(const HangingMount &) = delete;
    HangingMount &operator=(const HangingMount &) = delete;

    bool ok() const { return m_ok; }
    QString why() const { return m_why; }
    QString file(const QString &name) const { return m_folder + u'/' + name; }

private:
    QString m_folder;
    QProcess m_server;
    bool m_ok = false;
    QString m_why;
};

// A small tmpfs filled to the last byte, with `keep` already in it when given; writing
// anything more fails with ENOSPC.
class FullFileSystem {
public:
    explicit FullFileSystem(const QString &folder, const QString &keepName = {},
                            const QByteArray &keep = {})
        : m_folder(folder) {
        QDir().mkpath(folder);
        if (!isRoot() || QProcess::execute(QStringLiteral("mount"),
                                           {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                            QStringLiteral("-o"), QStringLiteral("size=256k"),
                                            QStringLiteral("quilma-full"), folder}) != 0) {
            m_why = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        m_mounted = true;
        if (!keepName.isEmpty()) {
            QFile file(folder + u'/' + keepName);
            if (!file.open(QIODevice::WriteOnly) || file.write(keep) != keep.size())
                return;
        }
        QFile filler(folder + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // What is left is smaller than a page; tmpfs hands out whole pages.
        filler.write(QByteArray(1, 'x'));
        m_ok = true;
    }
    ~FullFileSystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool ok() const { return m_ok; }
    QString why() const { return m_why.isEmpty() ? QStringLiteral("could not fill") : m_why; }
    QString file(const QString &name) const { return m_folder + u'/' + name; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_ok = false;
    QString m_why;
};
