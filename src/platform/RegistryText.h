#pragma once

// The content of one registry hive and its .reg text form.

#include "Registry.h"

#include <QByteArray>
#include <QString>

#include <QHash>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace platform::registry {

struct Value {
    QString name; // empty: the key's default value
    std::uint32_t type = REG_NONE;
    QByteArray data;
};

// Keys form a tree so that a lookup costs one step per part of the path, however deep
// the path and however many keys there are. Children and values are found through two
// tables of the whole hive, not one per key: a deep path makes as many keys as parts.
struct Key {
    QString name;    // the last part of the path, as first spelled; empty for the hive
    int index = 0;   // in Hive::keys
    int parent = -1; // -1 for the hive itself
    int children = 0;
    std::vector<Value> values;
};

// One hive's content in file order. The first key is always the hive itself; a key's
// parents come before it.
struct Hive {
    std::deque<Key> keys{Key{}};
    // (parent, case-folded name) to the child key's index.
    QHash<std::pair<int, QString>, int> childIndex;
    // (key, case-folded name) to the value's place in that key's values.
    QHash<std::pair<int, QString>, qsizetype> valueIndex;
    // Steps taken through key paths while building: one per part of a path.
    std::uint64_t pathSteps = 0;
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
const Key *findKey(const Hive &hive, const QString &path);
// Parts joined by '\'; empty for the hive itself.
QString keyPath(const Hive &hive, const Key &key);
const Value *findValue(const Hive &hive, const Key &key, const QString &name);
// The key, created with its missing parents.
Key &ensureKey(Hive &hive, const QString &path);
// Adds the value or replaces the one of that name, which keeps its spelling.
void storeValue(Hive &hive, Key &key, Value value);

// The hive in a .reg text whose keys all lie below `root` ("HKEY_CURRENT_USER"); nothing,
// with the line and the reason in `error`, when the text cannot be read. Takes time in
// proportion to the text's length.
std::optional<Hive> parseStore(const QByteArray &text, const QString &root, ParseError &error);
// Keys that only lead to others are left out: naming a key makes its parents.
QByteArray formatStore(const Hive &hive, const QString &root);

} // namespace platform::registry
