#pragma once

// What the widget benchmarks share: an application on Qt's offscreen platform unless
// another is asked for, and the process's memory figures.

#include <QApplication>
#include <QFile>

inline void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit, after Qt's own globals are gone, its destructor crashes.
    new QApplication(argc, argv);
}

// A figure in KiB from /proc/self/status, e.g. "VmHWM:" (peak resident) or "VmRSS:".
inline double statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble();
    return 0;
}
