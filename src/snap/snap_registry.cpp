/*
 * Connects the program's settings routines to the typed store. Each routine opens or creates a key
 * under a hive, acts on one value and closes the handle again. Reads give text, which is empty on
 * any failure. Writes and deletions drop the store's status.
 */
#include "snap.h"

#include "Registry.h"

#include <QByteArray>

namespace snap {

namespace registry = platform::registry;

// Hive numbers pass straight through to the store, so the two sets must agree, and the build fails
// if they do not.
static_assert(HKEY_CURRENT_USER == registry::HKEY_CURRENT_USER);
static_assert(HKEY_LOCAL_MACHINE == registry::HKEY_LOCAL_MACHINE);

// Queries twice: first for type and size with no buffer, then for the bytes into a buffer of that
// size. Types other than string and binary give empty text.
QString QueryRegValue(std::uint32_t key, const QString &name) {
    std::uint32_t type = registry::REG_NONE;
    std::uint32_t size = 0;
    if (registry::queryValue(key, name, &type, nullptr, &size) != registry::Status::Success)
        return {};
    if (type != registry::REG_SZ && type != registry::REG_BINARY)
        return {};
    QByteArray buffer(qsizetype(size), '\0');
    if (registry::queryValue(key, name, nullptr, buffer.data(), &size) != registry::Status::Success)
        return {};
    buffer.truncate(size);
    // A string stops at its first NUL, if it has one, so a value stored with or without a
    // terminating NUL reads the same.
    if (type == registry::REG_SZ)
        return QString::fromUtf8(buffer.constData(), qsizetype(qstrnlen(buffer.constData(), size)));
    // Only the first two bytes count, as a little-endian signed 16-bit number.
    std::int16_t number = 0;
    // Example: bytes FE FF give 0xFFFE, read as -2; a single byte 07 gives 7; an empty value gives
    // 0.
    if (!buffer.isEmpty())
        number = std::int16_t(std::uint8_t(buffer[0]) |
                              (buffer.size() > 1 ? std::uint8_t(buffer[1]) << 8 : 0));
    return QString::number(number);
}

QString ReadRegString(std::uint32_t hive, const QString &path, const QString &name) {
    registry::HKEY key = 0;
    // The status is not checked. A failed open leaves the key at 0, which QueryRegValue turns into
    // empty text and closeKey answers with InvalidHandle.
    registry::openKey(hive, path, &key);
    const QString text = QueryRegValue(key, name);
    registry::closeKey(key);
    return text;
}

void WriteRegString(std::uint32_t hive, const QString &path, const QString &name,
                    const QString &value) {
    registry::HKEY key = 0;
    registry::createKey(hive, path, &key);
    // The text is stored as its UTF-8 bytes with no NUL, which is how QueryRegValue reads it back.
    const QByteArray bytes = value.toUtf8();
    registry::setValue(key, name, registry::REG_SZ, bytes.constData(), std::uint32_t(bytes.size()));
    registry::closeKey(key);
}

void DeleteRegValue(std::uint32_t hive, const QString &path, const QString &name) {
    registry::HKEY key = 0;
    if (registry::openKey(hive, path, &key) != registry::Status::Success)
        return;
    registry::deleteValue(key, name);
    registry::closeKey(key);
}

} // namespace snap
