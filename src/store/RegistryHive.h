#pragma once

// The content of one registry hive: keys, values and the tables that find them.

#include "Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::registry {

// A stretch of Hive::names or Hive::data.
struct Span {
    qsizetype offset = 0;
    qsizetype size = 0;
};

struct Value {
    Span name;   // in Hive::names; empty: the key's default value
    int key = 0; // the owner
    std::uint32_t type = REG_NONE;
    Span data;     // in Hive::data
    int next = -1; // the key's next value, in the order they were added
};

// Keys form a tree so that a lookup costs one step per part of the path, however deep
// the path and however many keys there are.
struct Key {
    Span name;       // the last part of the path, as first spelled; empty for the hive
    int parent = -1; // -1 for the hive itself
    int children = 0;
    int firstValue = -1, lastValue = -1; // in Hive::values
};

// Finds entries by (owner, case-folded name). It holds only hashes and entry numbers: the
// names stay in the hive, so that a store of many keys is not one allocation per name.
class NameIndex {
public:
    // The entry with this hash for which `same(entry)` holds; -1 when there is none.
    template <typename Same> int find(std::size_t hash, Same same) const {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::uint32_t(hash) & mask; m_slots[i].entry >= 0; i = (i + 1) & mask)
            if (m_slots[i].hash == std::uint32_t(hash) && same(m_slots[i].entry))
                return m_slots[i].entry;
        return -1;
    }
    // Adds an entry that find() does not know yet.
    void insert(std::size_t hash, int entry);
    // Room for that many entries in all, so that a parse does not grow the table step by step.
    void reserve(std::size_t entries);

private:
    struct Slot {
        std::uint32_t hash = 0; // the low bits of the hash, enough to pick and to tell apart
        int entry = -1;
    };
    void grow(std::size_t slotCount);
    void place(Slot slot);

    // A power of two (up to 2^32) of slots, at most three quarters full: a probe runs over
    // neighbouring slots, most often in one cache line.
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// One hive's content in file order. The first key is always the hive itself; a key's
// parents come before it. Names (UTF-16) and value bytes lie back to back in two buffers.
struct Hive {
    std::vector<Key> keys{Key{}};
    std::vector<Value> values;
    QString names;
    QByteArray data;
    NameIndex childIndex; // (parent, case-folded name) to the child key
    NameIndex valueIndex; // (key, case-folded name) to the value
    // Steps taken through key paths while building: one per part of a path.
    std::uint64_t pathSteps = 0;
};

// Such names cannot be written to the text.
bool hasControlCharacter(QStringView text);

// The key path below `base` with empty parts dropped; nothing when a part cannot be stored.
std::optional<QString> joinPath(const QString &base, const QString &sub);
// The key's index; -1 when there is no such key. Paths and names ignore case.
int findKey(const Hive &hive, QStringView path);
const Value *findValue(const Hive &hive, int key, QStringView name);
QByteArrayView valueData(const Hive &hive, const Value &value);
// The key's index, created with its missing parents.
int ensureKey(Hive &hive, QStringView path);
// Adds the value or replaces the one of that name, which keeps its spelling.
void storeValue(Hive &hive, int key, QStringView name, std::uint32_t type, QByteArrayView data);
// Drops the key's value of that name, keeping every other key and value in its order; false
// when there is none.
bool removeValue(Hive &hive, int key, QStringView name);

// For the text form: a name kept in the hive.
QStringView nameOf(const Hive &hive, Span span);
// Adds the value named by `name`, the last text in hive.names, holding `data` of hive.data,
// or replaces the key's value of that name: the old spelling stays and `name` is dropped.
void addValue(Hive &hive, int key, Span name, std::uint32_t type, Span data);
bool isAscii(QStringView text);

// Calls `take(part)` for each non-empty part of a '\'-separated path.
template <typename Take> void forEachPart(QStringView path, Take take) {
    for (qsizetype start = 0; start < path.size();) {
        qsizetype end = path.indexOf(u'\\', start);
        if (end < 0)
            end = path.size();
        if (end > start)
            take(path.sliced(start, end - start));
        start = end + 1;
    }
}

} // namespace platform::registry
