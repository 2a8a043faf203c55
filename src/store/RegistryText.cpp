/*
 * Converts between the registry's exported text form and a Hive. parseStore splits the text into
 * trimmed lines, joins lines continued by a backslash, checks the header and hands each remaining
 * line to Parser, which makes keys with ensureKey and values with addValue, writing names and
 * bytes straight into the hive's buffers. formatStore walks the keys in order, rebuilds each path
 * from the parent links and writes the values with appendValue, which picks the quoted, dword or
 * hex form by type and content. Parse failures are returned in ParseError as user-facing text with
 * a line number.
 */
#include "RegistryText.h"

#include "Registry.h"

#include <QStringDecoder>

#include <algorithm>

namespace platform::registry {
namespace {

// Must be the first line that is neither empty nor a comment; formatStore writes it first.
const QByteArray Header = "Windows Registry Editor Version 5.00";

using registry::isAscii;

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

// The ASCII check is a fast path that skips full UTF-8 validation for the common case.
bool isValidUtf8(QByteArrayView bytes) {
    return isAscii(bytes) || bytes.isValidUtf8();
}

void appendUtf16(QString &to, QByteArrayView utf8) {
    // ASCII bytes map one to one onto UTF-16 units, so a Latin-1 append needs no decoding.
    if (isAscii(utf8)) {
        to.append(QLatin1String(utf8.data(), utf8.size()));
        return;
    }
    // Decoded in place: never more UTF-16 units than UTF-8 bytes. A leading BOM is dropped,
    // as fromUtf8() does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const qsizetype start = to.size();
    // Sized for the upper bound, then cut back to where the decoder stopped; e.g. "ä" is 2 bytes,
    // grows the string by 2 and is truncated by 1.
    to.resize(start + utf8.size());
    const QChar *end = decoder.appendToBuffer(to.data() + start, utf8);
    to.truncate(end - to.constData());
}

// ASCII text is copied one unit per byte; anything else goes through toUtf8().
void appendUtf8(QByteArray &to, QStringView text) {
    if (!isAscii(text)) {
        to += text.toUtf8();
        return;
    }
    const qsizetype start = to.size();
    to.resize(start + text.size());
    std::transform(text.begin(), text.end(), to.begin() + start,
                   [](QChar c) { return char(c.unicode()); });
}

// ---- Reading the text ----

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most 8 digits, so the value always fits 32 bits; "ffffffff" is the largest, while "" or 9
// digits give nothing.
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

// Bytes written as "01,ff,00", appended to `to`; an empty text is no bytes.
bool readHexBytes(QByteArrayView text, QByteArray &to) {
    // Whitespace alone also counts as no bytes.
    if (text.trimmed().isEmpty())
        return true;
    for (qsizetype start = 0;;) {
        qsizetype end = text.indexOf(',', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView digits = text.sliced(start, end - start).trimmed();
        // Each item must be exactly two hex digits after trimming: " 0a " passes, "a" and "0a0"
        // fail, and a trailing comma leaves an empty item that fails.
        if (digits.size() != 2 || hexDigit(digits[0]) < 0 || hexDigit(digits[1]) < 0)
            return false;
        to += char(hexDigit(digits[0]) << 4 | hexDigit(digits[1]));
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

// The quoted text starting at text[pos], unescaped and appended to `to`; pos ends behind
// the closing quote.
bool readQuoted(QByteArrayView text, qsizetype &pos, QByteArray &to) {
    // `pos` starts on the opening quote; `run` marks where the current stretch of unescaped bytes
    // begins. Example: "a\"b" yields a"b with pos behind the last quote.
    for (qsizetype run = ++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c != '"' && c != '\\')
            continue;
        to.append(text.sliced(run, pos - run));
        if (c == '"') {
            ++pos;
            return true;
        }
        if (++pos == text.size() || (text[pos] != '\\' && text[pos] != '"'))
            return false;
        run = pos; // the escaped character starts the next run
    }
    // The text ended without a closing quote.
    return false;
}

// The type of the data text, whose bytes are appended to `to`.
std::optional<std::uint32_t> readData(QByteArrayView text, QByteArray &to) {
    if (text.startsWith('"')) {
        const qsizetype start = to.size();
        qsizetype pos = 0;
        // The quoted text must end the data text, and the bytes stored are the unescaped UTF-8
        // without a terminator.
        if (!readQuoted(text, pos, to) || pos != text.size() ||
            !isValidUtf8(QByteArrayView(to).sliced(start)))
            return std::nullopt;
        return REG_SZ;
    }
    if (text.startsWith("dword:")) {
        // The text is big-endian hex, the bytes little-endian: dword:00000102 stores 02 01 00 00.
        auto number = hexNumber(text.sliced(6));
        if (!number)
            return std::nullopt;
        for (int shift = 0; shift < 32; shift += 8)
            to += char(*number >> shift & 0xff);
        return REG_DWORD;
    }
    std::optional<std::uint32_t> type;
    QByteArrayView list;
    // "hex:" gives REG_BINARY; "hex(7):00" gives type 7 from the hex number inside the
    // parentheses.
    if (text.startsWith("hex:")) {
        type = REG_BINARY;
        list = text.sliced(4);
    } else if (text.startsWith("hex(")) {
        const qsizetype close = text.indexOf("):");
        if (close >= 0) {
            type = hexNumber(text.sliced(4, close - 4));
            list = text.sliced(close + 2);
        }
    }
    // Bytes appended before a failure stay in `to`, but a failure aborts the whole parse and the
    // hive is dropped.
    return type && readHexBytes(list, to) ? type : std::nullopt;
}

// Reads the lines of a text into a hive. Names go straight into the hive's buffers; the
// two of its own are reused from line to line.
class Parser {
public:
    // The root is kept by reference and must outlive the parser; parseStore's argument does.
    Parser(Hive &hive, const QString &root) : m_hive(hive), m_root(root) {}

    // Reads one key or value line; the reason when it cannot.
    QString line(QByteArrayView line) {
        if (line.startsWith('['))
            return keyLine(line);
        if (!line.startsWith('"') && !line.startsWith('@'))
            return QStringLiteral("unbekannte Zeile");
        // A value line needs an earlier key line to own it.
        if (m_current < 0)
            return QStringLiteral("Wert vor dem ersten Schlüssel");
        return valueLine(line);
    }

private:
    QString keyLine(QByteArrayView line) {
        if (!line.endsWith(']') || !isValidUtf8(line))
            return QStringLiteral("Schlüsselzeile unvollständig");
        m_keyName.resize(0);
        appendUtf16(m_keyName, line.sliced(1, line.size() - 2));
        const QStringView name = m_keyName;
        // The root matches case-insensitively and must be followed by the end or a backslash: with
        // root HKEY_CURRENT_USER, "[hkey_current_user\Soft]" gives path "\Soft", while
        // "[HKEY_CURRENT_USERX]" is rejected.
        const bool inHive = name.left(m_root.size()).compare(m_root, Qt::CaseInsensitive) == 0 &&
                            (name.size() == m_root.size() || name[m_root.size()] == u'\\');
        bool storable = inHive;
        const QStringView path = inHive ? name.sliced(m_root.size()) : QStringView();
        // The leading backslash of the path yields an empty part, which forEachPart skips.
        forEachPart(path,
                    [&](QStringView part) { storable = storable && !hasControlCharacter(part); });
        // A control character in any part gets the same message as a key outside the hive.
        if (!storable)
            return QStringLiteral("Schlüssel gehört nicht zu %1").arg(m_root);
        // Every following value line belongs to this key until the next key line.
        m_current = ensureKey(m_hive, path);
        return {};
    }

    QString valueLine(QByteArrayView line) {
        // The name's span starts here, so it covers only what this line appends; for '@' nothing
        // is appended and the empty span marks the default value.
        const qsizetype mark = m_hive.names.size();
        qsizetype pos = 1;
        // Past the '@' of a default value.
        if (line[0] == '"') {
            pos = 0;
            m_valueName.resize(0);
            if (!readQuoted(line, pos, m_valueName) || !isValidUtf8(m_valueName))
                return QStringLiteral("Wertname unlesbar");
            appendUtf16(m_hive.names, m_valueName);
        }
        const QByteArrayView rest = line.sliced(pos).trimmed();
        const qsizetype start = m_hive.data.size();
        const auto type =
            rest.startsWith('=') ? readData(rest.sliced(1).trimmed(), m_hive.data) : std::nullopt;
        if (!type)
            return QStringLiteral("Wert unlesbar");
        // When the key already has a value of that name, addValue keeps the old spelling and drops
        // the name just appended.
        addValue(m_hive, m_current, {mark, m_hive.names.size() - mark}, *type,
                 {start, m_hive.data.size() - start});
        return {};
    }

    Hive &m_hive;
    const QString &m_root;
    // -1 until the first key line.
    int m_current = -1;
    QString m_keyName;
    QByteArray m_valueName;
};

// ---- Writing the text ----

void appendQuoted(QByteArray &to, QByteArrayView bytes) {
    // Only backslash and quote are escaped, the two escapes readQuoted accepts.
    to += '"';
    for (char c : bytes) {
        if (c == '\\' || c == '"')
            to += '\\';
        to += c;
    }
    to += '"';
}

// Lowercase digits; commas separate bytes in hex lists, while the dword form has none.
void appendHex(QByteArray &to, QByteArrayView bytes, bool commas) {
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (commas && i > 0)
            to += ',';
        to += digits[std::uint8_t(bytes[i]) >> 4];
        to += digits[std::uint8_t(bytes[i]) & 15];
    }
}

// Control characters and DEL are excluded, so the quoted form stays on one line; such a REG_SZ
// falls to the hex(...) form with its type number.
bool isPlainText(QByteArrayView bytes) {
    for (char c : bytes)
        if (std::uint8_t(c) < 0x20 || c == 0x7f)
            return false;
    return isValidUtf8(bytes);
}

void appendValue(QByteArray &to, const Hive &hive, const Value &value) {
    const QStringView name = nameOf(hive, value.name);
    if (name.isEmpty()) {
        to += '@';
    } else {
        QByteArray utf8;
        appendUtf8(utf8, name);
        appendQuoted(to, utf8);
    }
    to += '=';
    const QByteArrayView data = valueData(hive, value);
    if (value.type == REG_SZ && isPlainText(data)) {
        appendQuoted(to, data);
    } else if (value.type == REG_DWORD && data.size() == 4) {
        // Reversed to the big-endian text form: bytes 02 01 00 00 give dword:00000102. A REG_DWORD
        // of any other size takes the hex(...) form.
        const char bigEndian[4] = {data[3], data[2], data[1], data[0]};
        to += "dword:";
        appendHex(to, QByteArrayView(bigEndian, 4), false);
    } else if (value.type == REG_BINARY) {
        to += "hex:";
        appendHex(to, data, true);
    } else {
        // The type number in hex without padding, e.g. hex(7):.
        to += "hex(" + QByteArray::number(value.type, 16) + "):";
        appendHex(to, data, true);
    }
    to += '\n';
}

} // namespace

std::optional<Hive> parseStore(const QByteArray &bytes, const QString &root, ParseError &error) {
    Hive hive;
    // Room for what the text holds, guessed from its lines, saves copying the tables as they
    // grow: each key line makes one key (more for a deep path) and each other line at most
    // one value. Buffers reserved but never written cost no memory.
    const auto lines = std::size_t(bytes.count('\n')) + 1;
    // Each "\n[" starts a key line, plus one in case the first line is one.
    const auto keyLines = std::size_t(bytes.count("\n[")) + 1;
    hive.keys.reserve(keyLines);
    hive.values.reserve(lines);
    hive.childIndex.reserve(keyLines);
    // std::min keeps the subtraction from wrapping when there are more key lines than lines.
    hive.valueIndex.reserve(lines - std::min(lines, keyLines));
    // The reserve is the text's byte count, sized from the text itself rather than a separate
    // estimate of names and data.
    hive.names.reserve(bytes.size());
    hive.data.reserve(bytes.size());
    Parser parser(hive, root);
    bool headerSeen = false;
    QByteArray joined; // lines continued after a backslash
    const QByteArrayView text(bytes);
    int number = 0;
    qsizetype start = 0;
    bool longLine = false;
    // The next line, trimmed; lines are views into the text.
    auto nextLine = [&] {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        longLine = longLine || end - start > MaxStoreLine;
        start = end + 1;
        ++number;
        return line;
    };
    // `<=` also reads a last line without '\n' and the empty line after a final '\n'.
    while (start <= text.size()) {
        longLine = false;
        QByteArrayView line = nextLine();
        error.line = number;
        // A byte-order mark counts only on the first line.
        if (number == 1 && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3).trimmed();
        // Long hex lists continue on the next line after a backslash.
        if (line.endsWith('\\') && !line.startsWith(';') && start <= text.size()) {
            joined = line.toByteArray();
            // Since nextLine trims, "hex:01,\" followed by "  02" joins to "hex:01,02"; a
            // continuation may itself end in a backslash.
            while (joined.endsWith('\\') && start <= text.size()) {
                joined.chop(1);
                joined += nextLine();
            }
            line = joined;
        }
        // Overlong comment lines are tolerated.
        if (longLine && !line.startsWith(';')) {
            error.what = QStringLiteral("Zeile länger als %1 Zeichen").arg(MaxStoreLine);
            return std::nullopt;
        }
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (!headerSeen) {
            if (line != QByteArrayView(Header)) {
                error.what = QStringLiteral("Kopfzeile fehlt");
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        // error.line keeps the number of the last line read, for a joined line its last piece.
        error.what = parser.line(line);
        if (!error.what.isEmpty())
            return std::nullopt;
    }
    return hive;
}

QByteArray formatStore(const Hive &hive, const QString &root) {
    QByteArray text = Header + '\n';
    QString path;
    std::vector<int> chain;
    for (size_t index = 0; index < hive.keys.size(); ++index) {
        const Key &key = hive.keys[index];
        const bool isHive = key.parent < 0;
        // A key without values is skipped when it is the hive or has children, whose own lines
        // imply it; a childless key without values is still written, as an empty section, so it
        // survives the next parse.
        if (key.firstValue < 0 && (isHive || key.children > 0))
            continue;
        chain.clear();
        // Collects the key and its ancestors below the hive, then walks them from the top to build
        // root\a\b.
        for (int k = int(index); hive.keys[size_t(k)].parent >= 0; k = hive.keys[size_t(k)].parent)
            chain.push_back(k);
        path = root;
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            path += u'\\';
            path += nameOf(hive, hive.keys[size_t(*k)].name);
        }
        text += "\n[";
        appendUtf8(text, path);
        text += "]\n";
        // Values follow their `next` links, the order in which they were added.
        for (int v = key.firstValue; v >= 0; v = hive.values[size_t(v)].next)
            appendValue(text, hive, hive.values[size_t(v)]);
    }
    return text;
}

} // namespace platform::registry
