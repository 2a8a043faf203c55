/*
 * Reads and writes the .reg text of one registry hive, held as a deque of keys linked by parent
 * index plus two hive-wide hash tables keyed by a key index and a case-folded name. parseStore
 * cuts the text into line views, joins backslash continuations, demands the header before anything
 * else, then hands each line to parseLine. parseLine either moves the current key through
 * ensureKey or decodes a value with readQuoted and parseData and stores it with storeValue.
 * formatStore writes keys in deque order, parents first. findKey and findValue read the same
 * tables, so keys or values added other than through ensureKey and storeValue go stale there.
 */
#include "RegistryText.h"

#include <QStringList>

#include <algorithm>

namespace platform::registry {
namespace {

const QByteArray Header = "Windows Registry Editor Version 5.00";

// Used as the table key so lookups ignore case: "Software" and "SOFTWARE" fold to the same entry.
QString folded(const QString &name) {
    return name.toCaseFolded();
}

bool isValidUtf8(QByteArrayView bytes) {
    return bytes.isValidUtf8();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most eight digits, so the shifted result always fits 32 bits; "0000002a" gives 42, and an
// empty text gives nothing, so a bare "dword:" fails.
std::optional<std::uint32_t> hexNumber(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : text) {
        if (hexDigit(c) < 0)
            return std::nullopt;
        number = number << 4 | std::uint32_t(hexDigit(c));
    }
    return number;
}

// Bytes written as "01,ff,00"; an empty text is no bytes.
std::optional<QByteArray> hexBytes(QByteArrayView text) {
    QByteArray bytes;
    if (text.trimmed().isEmpty())
        return bytes;
    for (const QByteArray &item : text.toByteArray().split(',')) {
        const QByteArray digits = item.trimmed();
        if (digits.size() != 2 || hexDigit(digits[0]) < 0 || hexDigit(digits[1]) < 0)
            return std::nullopt;
        bytes += char(hexDigit(digits[0]) << 4 | hexDigit(digits[1]));
    }
    return bytes;
}

// The quoted text starting at text[pos]; pos ends behind the closing quote.
std::optional<QByteArray> readQuoted(const QByteArray &text, qsizetype &pos) {
    QByteArray bytes;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return bytes;
        }
        if (c == '\\') {
            if (++pos == text.size() || (text[pos] != '\\' && text[pos] != '"'))
                return std::nullopt;
            c = text[pos];
        }
        bytes += c;
    }
    return std::nullopt;
}

// The prefix picks the form: a quoted string must fill the whole text and be valid UTF-8;
// "dword:0000002a" becomes the four bytes 2a 00 00 00, low byte first; "hex(7):" takes 7 as the
// type.
std::optional<Value> parseData(const QByteArray &text) {
    Value value;
    if (text.startsWith('"')) {
        qsizetype pos = 0;
        auto bytes = readQuoted(text, pos);
        if (!bytes || pos != text.size() || !isValidUtf8(*bytes))
            return std::nullopt;
        value.type = REG_SZ;
        value.data = *bytes;
        return value;
    }
    if (text.startsWith("dword:")) {
        auto number = hexNumber(QByteArrayView(text).sliced(6));
        if (!number)
            return std::nullopt;
        value.type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8)
            value.data += char(*number >> shift & 0xff);
        return value;
    }
    QByteArrayView list;
    if (text.startsWith("hex:")) {
        value.type = REG_BINARY;
        list = QByteArrayView(text).sliced(4);
    } else if (text.startsWith("hex(")) {
        // For "hex():" the slice between is empty, so hexNumber rejects it.
        const qsizetype close = text.indexOf("):");
        auto type = close < 0 ? std::nullopt : hexNumber(QByteArrayView(text).sliced(4, close - 4));
        if (!type)
            return std::nullopt;
        value.type = *type;
        list = QByteArrayView(text).sliced(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = hexBytes(list);
    if (!bytes)
        return std::nullopt;
    value.data = *bytes;
    return value;
}

// Reads one key or value line into the hive; the reason when it cannot.
QString parseLine(Hive &hive, Key *&current, const QByteArray &line, const QString &root) {
    if (line.startsWith('[')) {
        if (!line.endsWith(']') || !isValidUtf8(line))
            return QStringLiteral("Schlüsselzeile unvollständig");
        const QString name = QString::fromUtf8(line.sliced(1, line.size() - 2));
        const bool inHive = sameName(name.left(root.size()), root) &&
                            (name.size() == root.size() || name[root.size()] == u'\\');
        // joinPath rejects a path with a control character in any part, which ends the parse with
        // this line.
        auto path = inHive ? joinPath({}, name.mid(root.size())) : std::nullopt;
        if (!path)
            return QStringLiteral("Schlüssel gehört nicht zu %1").arg(root);
        current = &ensureKey(hive, *path);
        return {};
    }
    if (!line.startsWith('"') && !line.startsWith('@'))
        return QStringLiteral("unbekannte Zeile");
    if (!current)
        return QStringLiteral("Wert vor dem ersten Schlüssel");
    Value value;
    // Starting at 1 skips the '@' of a default value, whose name stays empty.
    qsizetype pos = 1;
    if (line[0] == '"') {
        pos = 0;
        auto name = readQuoted(line, pos);
        if (!name || !isValidUtf8(*name))
            return QStringLiteral("Wertname unlesbar");
        value.name = QString::fromUtf8(*name);
    }
    const QByteArray rest = line.mid(pos).trimmed();
    auto data = rest.startsWith('=') ? parseData(rest.mid(1).trimmed()) : std::nullopt;
    if (!data)
        return QStringLiteral("Wert unlesbar");
    // parseData's Value carries no name, so it is copied in here.
    data->name = value.name;
    storeValue(hive, *current, std::move(*data));
    return {};
}

// The inverse of readQuoted: only backslash and quote are escaped.
QByteArray quoted(const QByteArray &bytes) {
    QByteArray text = "\"";
    for (char c : bytes) {
        if (c == '\\' || c == '"')
            text += '\\';
        text += c;
    }
    return text + '"';
}

QByteArray hexList(const QByteArray &bytes) {
    return bytes.toHex(',');
}

// Text with control characters or invalid UTF-8 could not survive a quoted line, so such REG_SZ
// data falls to the hex( ) form.
bool isPlainText(const QByteArray &bytes) {
    for (char c : bytes)
        if (std::uint8_t(c) < 0x20 || c == 0x7f)
            return false;
    return isValidUtf8(bytes);
}

QByteArray formatValue(const Value &value) {
    QByteArray line = value.name.isEmpty() ? QByteArray("@") : quoted(value.name.toUtf8());
    line += '=';
    if (value.type == REG_SZ && isPlainText(value.data)) {
        line += quoted(value.data);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        // The stored bytes are low byte first; reversing them yields the digits as a dword line
        // shows them. Data of any other length goes to the hex( ) form.
        QByteArray bigEndian = value.data;
        std::reverse(bigEndian.begin(), bigEndian.end());
        line += "dword:" + bigEndian.toHex();
    } else if (value.type == REG_BINARY) {
        line += "hex:" + hexList(value.data);
    } else {
        line += "hex(" + QByteArray::number(value.type, 16) + "):" + hexList(value.data);
    }
    return line + '\n';
}

} // namespace

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasControlCharacter(const QString &text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Splitting drops empty parts, so "a\\\\b\\" becomes "a\\b".
std::optional<QString> joinPath(const QString &base, const QString &sub) {
    QStringList parts = base.split(u'\\', Qt::SkipEmptyParts);
    parts += sub.split(u'\\', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (hasControlCharacter(part))
            return std::nullopt;
    return parts.join(u'\\');
}

// One table step per part from the hive at index 0; an empty path returns the hive itself.
const Key *findKey(const Hive &hive, const QString &path) {
    int index = 0;
    for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts)) {
        index = hive.childIndex.value({index, folded(part)}, -1);
        if (index < 0)
            return nullptr;
    }
    return &hive.keys[size_t(index)];
}

QString keyPath(const Hive &hive, const Key &key) {
    QStringList parts;
    // Climbs until the hive, whose parent is -1, collecting names leaf first, hence the reverse.
    for (const Key *k = &key; k->parent >= 0; k = &hive.keys[size_t(k->parent)])
        parts.append(k->name);
    std::reverse(parts.begin(), parts.end());
    return parts.join(u'\\');
}

const Value *findValue(const Hive &hive, const Key &key, const QString &name) {
    const qsizetype index = hive.valueIndex.value({key.index, folded(name)}, -1);
    return index < 0 ? nullptr : &key.values[size_t(index)];
}

Key &ensureKey(Hive &hive, const QString &path) {
    int index = 0;
    for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts)) {
        ++hive.pathSteps;
        // operator[] inserts 0 for an unknown pair; 0 is the hive, never a child, so it marks a
        // key still to create.
        int &child = hive.childIndex[{index, folded(part)}];
        if (child == 0) { // the hive itself is nobody's child
            child = int(hive.keys.size());
            // push_back on a deque leaves references to existing keys valid, which the Key* held
            // by parseStore relies on.
            hive.keys.push_back(Key{part, child, index, 0, {}});
            ++hive.keys[size_t(index)].children;
        }
        index = child;
    }
    return hive.keys[size_t(index)];
}

// A replaced value keeps its place and first spelling; a new one is appended, so values stay in
// file order.
void storeValue(Hive &hive, Key &key, Value value) {
    const std::pair<int, QString> name{key.index, folded(value.name)};
    if (const qsizetype index = hive.valueIndex.value(name, -1); index >= 0) {
        Value &old = key.values[size_t(index)];
        old = Value{old.name, value.type, std::move(value.data)};
        return;
    }
    hive.valueIndex.insert(name, qsizetype(key.values.size()));
    key.values.push_back(std::move(value));
}

std::optional<Hive> parseStore(const QByteArray &bytes, const QString &root, ParseError &error) {
    Hive hive;
    Key *current = nullptr;
    bool headerSeen = false;
    // Lines are views into the text: one allocation per line would dominate a large file.
    std::vector<QByteArrayView> lines;
    // Using <= also takes the text after the last newline, even when it is empty.
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        lines.push_back(QByteArrayView(bytes).sliced(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // Set before continuations are joined, so an error reports the first physical line of the
        // group.
        error.line = int(i + 1);
        QByteArray line = lines[i].trimmed().toByteArray();
        // A UTF-8 byte order mark is stripped from the first line only.
        if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        // Long hex lists continue on the next line after a backslash.
        while (line.endsWith('\\') && !line.startsWith(';') && i + 1 < lines.size()) {
            line.chop(1);
            line += lines[++i].trimmed();
        }
        // A comment ending in a backslash is not joined with the next line.
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (!headerSeen) {
            if (line != Header) {
                error.what = QStringLiteral("Kopfzeile fehlt");
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        error.what = parseLine(hive, current, line, root);
        if (!error.what.isEmpty())
            return std::nullopt;
    }
    return hive;
}

// The hive and keys with children but no values are skipped, since reading a child's path
// recreates them; childless keys without values are still written so they survive.
QByteArray formatStore(const Hive &hive, const QString &root) {
    QByteArray text = Header + '\n';
    for (const Key &key : hive.keys) {
        const bool isHive = key.parent < 0;
        if (key.values.empty() && (isHive || key.children > 0))
            continue;
        const QString name = isHive ? root : root + u'\\' + keyPath(hive, key);
        text += "\n[" + name.toUtf8() + "]\n";
        for (const Value &value : key.values)
            text += formatValue(value);
    }
    return text;
}

} // namespace platform::registry
