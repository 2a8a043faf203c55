/*
 * Keeps a hive as flat arrays. Keys and values refer to their names and data as offset and size
 * spans into two shared buffers. Keys point to their parent by index, and each key chains its
 * values through `next`. Two open-addressing hash tables find a child key or a value by its
 * case-folded name, seeded with the owning key's index. Paths are walked part by part from key 0,
 * the root. ensureKey appends missing keys, storeValue appends a name and data and then replaces
 * or links the value, and removal rebuilds the whole hive.
 */
#include "RegistryHive.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace platform::registry {
namespace {

// ---- Names: equal when equal once case-folded ----

// A name case-folded code point by code point, as QString::toCaseFolded() does; a name of
// up to 64 units is folded on the stack.
class FoldedName {
public:
    // m_short holds 128 units because each input unit may fold to two, so names of up to 64 units
    // fit. Longer names use m_long, sized at twice their length.
    explicit FoldedName(QStringView name) {
        char16_t *out = m_short;
        if (name.size() > qsizetype(std::size(m_short) / 2)) {
            m_long.resize(2 * name.size()); // a code point folds to at most two units
            out = reinterpret_cast<char16_t *>(m_long.data());
        }
        char16_t *const start = out;
        for (qsizetype i = 0; i < name.size(); ++i) {
            char32_t c = name[i].unicode();
            // ASCII letters are folded directly, so the common case needs no Unicode tables.
            if (c < 0x80) {
                *out++ = c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c);
                continue;
            }
            // A surrogate pair is joined first so the code point folds as one; a lone surrogate
            // folds as itself.
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            c = QChar::toCaseFolded(c);
            if (QChar::requiresSurrogates(c)) {
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
            } else {
                *out++ = char16_t(c);
            }
        }
        m_folded = QStringView(start, out - start);
    }
    // Copying is disabled because m_folded points into this object's own m_short or m_long; a copy
    // would still point into the original.
    FoldedName(const FoldedName &) = delete;
    FoldedName &operator=(const FoldedName &) = delete;

    QStringView view() const { return m_folded; }

private:
    char16_t m_short[128];
    QString m_long;
    QStringView m_folded;
};

// The hash of the case-folded name, the same however the name is spelled.
std::size_t foldedHash(int owner, QStringView name) {
    // The owner's index is mixed into the seed, so the same name under different keys is hashed
    // with different seeds.
    const std::size_t seed = QHashSeed::globalSeed() + std::size_t(owner) * 0x9E3779B97F4A7C15u;
    return qHash(FoldedName(name).view(), seed);
}

bool sameFolded(QStringView a, QStringView b) {
    // Pure ASCII compares without folding, because folding ASCII never changes length and a length
    // difference already rules out equality.
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
    return FoldedName(a).view() == FoldedName(b).view();
}

int findChild(const Hive &hive, int parent, QStringView name, std::size_t hash) {
    // A matching hash is not enough: the candidate must also have the same parent and a name that
    // is equal once folded.
    return hive.childIndex.find(hash, [&](int child) {
        const Key &key = hive.keys[size_t(child)];
        return key.parent == parent && sameFolded(nameOf(hive, key.name), name);
    });
}

int findValueIn(const Hive &hive, int key, QStringView name, std::size_t hash) {
    return hive.valueIndex.find(hash, [&](int index) {
        const Value &value = hive.values[size_t(index)];
        return value.key == key && sameFolded(nameOf(hive, value.name), name);
    });
}

} // namespace

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QStringView nameOf(const Hive &hive, Span span) {
    return QStringView(hive.names).sliced(span.offset, span.size);
}

void addValue(Hive &hive, int key, Span name, std::uint32_t type, Span data) {
    const QStringView text = nameOf(hive, name);
    const std::size_t hash = foldedHash(key, text);
    // When the key already has a value of this name, its type and data are replaced in place. The
    // name just appended is dropped by truncating `names` to its offset, which requires it to be
    // the last text there, as storeValue leaves it.
    if (const int found = findValueIn(hive, key, text, hash); found >= 0) {
        Value &old = hive.values[size_t(found)];
        old.type = type;
        old.data = data;
        hive.names.truncate(name.offset);
        return;
    }
    const int index = int(hive.values.size());
    hive.values.push_back(Value{name, key, type, data, -1});
    Key &owner = hive.keys[size_t(key)];
    // Appends the value to the key's chain, which keeps values in insertion order.
    if (owner.lastValue >= 0)
        hive.values[size_t(owner.lastValue)].next = index;
    else
        owner.firstValue = index;
    owner.lastValue = index;
    hive.valueIndex.insert(hash, index);
}

void NameIndex::insert(std::size_t hash, int entry) {
    // Grows before an entry would make the table more than three quarters full, doubling and to at
    // least 16 slots. Example: with 12 used of 16, 4*13 = 52 > 48, so the table becomes 32 slots.
    if (4 * (m_used + 1) > 3 * m_slots.size())
        grow(std::max<std::size_t>(16, 2 * m_slots.size()));
    place({std::uint32_t(hash), entry});
    ++m_used;
}

void NameIndex::reserve(std::size_t entries) {
    std::size_t slotCount = 16;
    // Example: for 100 entries the slot count doubles from 16 until 3*slots ≥ 400, ending at 256.
    while (3 * slotCount < 4 * entries)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        grow(slotCount);
}

void NameIndex::grow(std::size_t slotCount) {
    // Rehashes every occupied slot into a fresh table. slotCount is always a power of two, as the
    // mask in place needs.
    std::vector<Slot> old(slotCount);
    old.swap(m_slots);
    for (const Slot &slot : old)
        if (slot.entry >= 0)
            place(slot);
}

void NameIndex::place(Slot slot) {
    const std::size_t mask = m_slots.size() - 1;
    // Probes linearly from the hash masked to the table size; a slot is free when its entry is
    // negative. The loop ends because insert grows the table first.
    std::size_t i = slot.hash & mask;
    while (m_slots[i].entry >= 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

bool hasControlCharacter(QStringView text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

std::optional<QString> joinPath(const QString &base, const QString &sub) {
    // Empty parts are dropped, so doubled, leading or trailing backslashes vanish. Example: base A
    // with sub \B\\C gives A\B\C.
    QStringList parts = base.split(u'\\', Qt::SkipEmptyParts);
    parts += sub.split(u'\\', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (hasControlCharacter(part))
            return std::nullopt;
    return parts.join(u'\\');
}

int findKey(const Hive &hive, QStringView path) {
    int key = 0;
    forEachPart(path, [&](QStringView part) {
        // Once a part is missing, key stays -1 and the remaining parts are skipped. An empty path
        // gives the root, 0.
        if (key >= 0)
            key = findChild(hive, key, part, foldedHash(key, part));
    });
    return key;
}

const Value *findValue(const Hive &hive, int key, QStringView name) {
    const int index = findValueIn(hive, key, name, foldedHash(key, name));
    return index < 0 ? nullptr : &hive.values[size_t(index)];
}

QByteArrayView valueData(const Hive &hive, const Value &value) {
    return QByteArrayView(hive.data).sliced(value.data.offset, value.data.size);
}

int ensureKey(Hive &hive, QStringView path) {
    int key = 0;
    forEachPart(path, [&](QStringView part) {
        ++hive.pathSteps;
        const std::size_t hash = foldedHash(key, part);
        const int child = findChild(hive, key, part, hash);
        if (child >= 0) {
            key = child;
            return;
        }
        // A missing part becomes a new key: its name is copied to the end of `names` and it is
        // indexed under its parent.
        const Span name{hive.names.size(), part.size()};
        hive.names.append(part);
        hive.keys.push_back(Key{name, key, 0, -1, -1});
        ++hive.keys[size_t(key)].children;
        key = int(hive.keys.size() - 1);
        hive.childIndex.insert(hash, key);
    });
    return key;
}

void storeValue(Hive &hive, int key, QStringView name, std::uint32_t type, QByteArrayView data) {
    const Span nameSpan{hive.names.size(), name.size()};
    hive.names.append(name);
    const Span dataSpan{hive.data.size(), data.size()};
    hive.data.append(data);
    addValue(hive, key, nameSpan, type, dataSpan);
}

// The indexes cannot forget an entry, so the hive is built again without it; values are
// removed seldom enough (a secret moving to the keyring) for that to cost nothing noticeable.
bool removeValue(Hive &hive, int key, QStringView name) {
    const Value *gone = findValue(hive, key, name);
    if (!gone)
        return false;
    Hive rebuilt;
    // Paths are built from the root down. This works because every key's parent has a lower index,
    // since ensureKey creates parents before their children.
    std::vector<QString> paths(hive.keys.size());
    std::vector<int> moved(hive.keys.size(), 0);
    for (std::size_t k = 1; k < hive.keys.size(); ++k) {
        const Key &old = hive.keys[k];
        paths[k] = paths[size_t(old.parent)] + u'\\' + nameOf(hive, old.name).toString();
        // `moved` maps each old key index to its index in the rebuilt hive.
        moved[k] = ensureKey(rebuilt, paths[k]);
    }
    for (std::size_t k = 0; k < hive.keys.size(); ++k)
        for (int v = hive.keys[k].firstValue; v >= 0; v = hive.values[size_t(v)].next) {
            const Value &value = hive.values[size_t(v)];
            // Every value but the removed one is copied, so names and bytes that earlier
            // replacements left unused are also dropped.
            if (&value != gone)
                storeValue(rebuilt, moved[k], nameOf(hive, value.name), value.type,
                           valueData(hive, value));
        }
    // pathSteps is carried over, because the ensureKey calls above counted only into the fresh
    // hive.
    rebuilt.pathSteps = hive.pathSteps;
    hive = std::move(rebuilt);
    return true;
}

} // namespace platform::registry
