#pragma once

// Reading files that outside hands may have replaced: a FIFO or a device in place of a
// file would block the reader for good, and a file on a hung network mount blocks each
// read. Only regular files are read, opened without waiting, and the reading itself runs
// on a thread of its own that the caller stops waiting for when it makes no progress.

#include <QByteArray>
#include <QString>

#include <chrono>

namespace platform {

// The error number for "not a regular file" (a FIFO, a socket, a device); errorText
// knows it.
inline constexpr int NotRegularFile = -1000;

// Opens `path` read-only without blocking on a FIFO or a device, and refuses anything
// but a regular file (EISDIR for a folder, NotRegularFile otherwise). The descriptor, or
// -1 with the error number in `error`.
int openRegularFile(const QByteArray &nativePath, int &error);

struct FileContent {
    QByteArray bytes;
    int error = 0;         // errno, NotRegularFile, or 0
    bool tooLarge = false; // above `maxSize`; `bytes` is then empty
    bool stalled = false;  // no byte came for the time allowed; `bytes` is then empty
};

// The whole file, read on a worker thread. The caller waits as long as bytes keep coming,
// but gives up after `stall` without progress; the stuck thread is left to finish alone.
FileContent readRegularFile(const QString &path, qint64 maxSize,
                            std::chrono::milliseconds stall = std::chrono::seconds(2));

// A size limit for the user: "4 MB", "64 KB", "100 Bytes".
QString sizeText(qint64 bytes);
// Why `content` could not be had, as a short German phrase; empty when it was read.
QString fileContentProblem(const FileContent &content, qint64 maxSize);

} // namespace platform
