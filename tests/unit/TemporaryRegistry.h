/*
 * Gives settings-store tests their own store folders and small file and value helpers.
 * TemporaryRegistry points both store folders into its temporary folder while it lives, then
 * resets them. putValue and getValue work through the store's createKey or openKey, setValue or
 * queryValue and closeKey, so they see values as the program does. fileBytes and putFile work on
 * the files directly.
 */
#pragma once

#include "Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <utility>

// Points both settings stores at folders of a fresh temporary folder while it lives.
class TemporaryRegistry {
public:
    TemporaryRegistry() {
        platform::registry::setStoreFolders(m_dir.path() + QStringLiteral("/user"),
                                            m_dir.path() + QStringLiteral("/machine"));
    }
    // The folders are process-wide, so ending any instance resets them even while another instance
    // still lives.
    ~TemporaryRegistry() { platform::registry::setStoreFolders({}, {}); }

    QString userFile() const {
        return platform::registry::storeFile(platform::registry::HKEY_CURRENT_USER);
    }
    QString machineFile() const {
        return platform::registry::storeFile(platform::registry::HKEY_LOCAL_MACHINE);
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file, creating its folder.
inline void putFile(const QString &path, const QByteArray &bytes) {
    // Creates any missing parent folders first, so a store file can be placed before the store has
    // made its folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Stores raw bytes as a value through the store's own routines.
inline platform::registry::Status putValue(const QString &path, const QString &name,
                                           std::uint32_t type, const QByteArray &bytes) {
    namespace registry = platform::registry;
    registry::HKEY key = 0;
    auto status = registry::createKey(registry::HKEY_CURRENT_USER, path, &key);
    if (status == registry::Status::Success)
        status =
            registry::setValue(key, name, type, bytes.constData(), std::uint32_t(bytes.size()));
    // Runs even after a failed createKey, with key still 0.
    registry::closeKey(key);
    return status;
}

// Type and bytes of a value, or nothing when it cannot be read.
inline std::optional<std::pair<std::uint32_t, QByteArray>>
getValue(std::uint32_t hive, const QString &path, const QString &name) {
    namespace registry = platform::registry;
    registry::HKEY key = 0;
    if (registry::openKey(hive, path, &key) != registry::Status::Success)
        return std::nullopt;
    std::uint32_t type = 0, size = 0;
    std::optional<std::pair<std::uint32_t, QByteArray>> result;
    // The first query passes no buffer and learns the type and size. The second fills a buffer of
    // that size, and left(size) keeps only as many bytes as size then holds.
    if (registry::queryValue(key, name, &type, nullptr, &size) == registry::Status::Success) {
        QByteArray bytes(qsizetype(size), '\0');
        if (registry::queryValue(key, name, nullptr, bytes.data(), &size) ==
            registry::Status::Success)
            result.emplace(type, bytes.left(size));
    }
    registry::closeKey(key);
    return result;
}
