/*
 * Reads values through the registry layer and uses them to locate a system information tool,
 * falling back to desktop tools found on the search path. GetKeyValue opens, queries and closes
 * one key, and keyValueText turns the raw bytes into text.
 */
#include "SysInfo.h"

#include "Registry.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace registry = platform::registry;

QString keyValueText(std::uint32_t type, QByteArray data, const QString &previous) {
    // One terminating NUL is dropped before conversion, whatever the type.
    if (!data.isEmpty() && data.back() == '\0')
        data.chop(1);
    switch (type) {
    case registry::REG_SZ:
        return QString::fromUtf8(data);
    case registry::REG_DWORD: {
        QString text = QStringLiteral("&h");
        // Bytes run from last to first, each in hex without padding: 78 56 34 12 gives
        // "&h12345678".
        for (qsizetype i = data.size() - 1; i >= 0; --i)
            text += QString::number(std::uint8_t(data[i]), 16).toUpper();
        return text;
    }
    default:
        return previous;
    }
}

bool GetKeyValue(std::uint32_t KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal) {
    registry::HKEY key = 0;
    if (registry::openKey(KeyRoot, KeyName, &key) != registry::Status::Success) {
        KeyVal.clear();
        registry::closeKey(key);
        return false;
    }
    // size goes in as the buffer's capacity and comes back as the value's length, and the buffer
    // is cut to that length.
    QByteArray buffer(1024, '\0');
    std::uint32_t size = 1024;
    std::uint32_t type = registry::REG_NONE;
    if (registry::queryValue(key, SubKeyRef, &type, buffer.data(), &size) !=
        registry::Status::Success) {
        KeyVal.clear();
        registry::closeKey(key);
        return false;
    }
    buffer.truncate(size);
    // KeyVal is passed as previous, so a value of another type leaves the caller's text unchanged
    // while the call still returns true.
    KeyVal = keyValueText(type, buffer, KeyVal);
    registry::closeKey(key);
    return true;
}

QString findSystemInformationTool() {
    QString path;
    // This first path is returned without checking that it exists; the second key names a folder,
    // to which the tool's file name is added and then checked.
    if (GetKeyValue(registry::HKEY_LOCAL_MACHINE,
                    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), path))
        return path;
    if (GetKeyValue(registry::HKEY_LOCAL_MACHINE,
                    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                    QStringLiteral("MSINFO"), path)) {
        const QString file = path + QStringLiteral("/MSINFO32.EXE");
        return QFileInfo(file).isFile() ? file : QString();
    }
    // Linux desktops bring their own tools instead.
    for (const char *tool : {"gnome-system-monitor", "kinfocenter", "hardinfo"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!found.isEmpty())
            return found;
    }
    return {};
}
