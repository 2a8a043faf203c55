#pragma once

// The content of one registry hive and its .reg text form.

#include "Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::registry {

struct Value {
    QString name; // empty: the key's default value
    std::uint32_t type = REG_NONE;
    QByteArray data;
};

struct Key {
    QString path; // below the hive, parts joined by '\'; empty for the hive itself
    std::vector<Value> values;
};

// One hive's content in file order. The first key is always the hive itself.
struct Hive {
    std::vector<Key> keys{Key{}};
};

struct ParseError {
    int line = 0;
    QString what;
};

// Key paths and value names compare as on Windows, ignoring case.
bool sameName(const QString &a, const QString &b);
// Such names cannot be written to the text.
bool hasControlCharacter(const QString &text);

// The key path below `base` with empty parts dropped; nothing when a part cannot be stored.
std::optional<QString> joinPath(const QString &base, const QString &sub);
Key *findKey(Hive &hive, const QString &path);
Value *findValue(Key &key, const QString &name);
// The key, created with its missing parents.
Key &ensureKey(Hive &hive, const QString &path);
// Adds the value or replaces the one of that name, which keeps its spelling.
void storeValue(Key &key, Value value);

// The hive in a .reg text whose keys all lie below `root` ("HKEY_CURRENT_USER"); nothing,
// with the line and the reason in `error`, when the text cannot be read.
std::optional<Hive> parseStore(const QByteArray &text, const QString &root, ParseError &error);
QByteArray formatStore(const Hive &hive, const QString &root);

} // namespace platform::registry
