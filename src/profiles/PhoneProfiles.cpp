/*
 * Reads the phone profile file and turns its entries into capture sizes. The file's bytes are read
 * with a size bound, decoded as UTF-8 or else as Windows-1252, and split into non-blank lines,
 * with over-long lines dropped; problems are worded for the user in German. parseProfileSize takes
 * the last word of an entry as width*height and keeps each side only when it lies within the
 * sliders' range.
 */
#include "PhoneProfiles.h"

#include "ProgramFiles.h"
#include "RegularFile.h"

#include <QStringDecoder>

#include <cerrno>

namespace profiles {

namespace {

// Windows-1252 at 0x80…0x9F; the undefined five map to the C1 controls as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray &bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Bytes 0x80…0x9F go through the table; every other byte keeps its value as a code point.
        // One byte always gives one character, so the text has the same length as the bytes.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// A whole number in 16 bits, a sign allowed.
std::optional<int> sixteenBitNumber(const QString &text) {
    bool ok = false;
    // toShort fails outside −32768…32767, so "70000" gives no value rather than a wrapped number.
    const short number = text.trimmed().toShort(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<int> sliderValue(const QStringList &parts, qsizetype index) {
    if (index >= parts.size())
        return std::nullopt;
    const std::optional<int> number = sixteenBitNumber(parts[index]);
    if (!number || *number < MinSide || *number > MaxSide)
        return std::nullopt;
    return number;
}

} // namespace

QString decodeProfileText(const QByteArray &bytes) {
    // One call decodes the whole buffer, and any invalid sequence sets hasError, so a single bad
    // byte sends the whole file to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QStringList profileLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        if (!line.trimmed().isEmpty())
            lines << line;
        // A CR directly followed by LF is one break, and a lone CR or LF also ends a line:
        // "a\r\n\nb" gives "a" and "b", and the empty line between them is dropped.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::optional<QStringList> readProfileFile(const QString &path, QString *problem) {
    const platform::FileContent content = platform::readRegularFile(path, MaxProfileFileSize);
    // An empty problem text means the read succeeded within the size bound.
    if (platform::fileContentProblem(content, MaxProfileFileSize).isEmpty()) {
        QStringList lines = profileLines(decodeProfileText(content.bytes));
        // removeIf returns the number of lines it removed, which goes into the message.
        const auto dropped =
            lines.removeIf([](const QString &line) { return line.size() > MaxProfileLine; });
        if (dropped > 0 && problem)
            *problem = QStringLiteral("Die Datei „%1“ enthält %2 Zeilen mit mehr als %3 "
                                      "Zeichen; sie wurden übergangen.")
                           .arg(path)
                           .arg(dropped)
                           .arg(MaxProfileLine);
        return lines;
    }
    // A missing file is not reported; any other failure is told together with its reason.
    if (problem && content.error != ENOENT)
        *problem = QStringLiteral("Die Datei „%1“ lässt sich nicht lesen (%2); es steht nur "
                                  "die eigene Größe zur Wahl.")
                       .arg(path, platform::fileContentProblem(content, MaxProfileFileSize));
    return std::nullopt;
}

QString profileFilePath() {
    return platform::findProgramFile(ProfileFileName);
}

ProfileSize parseProfileSize(const QString &entry) {
    QString text = entry.trimmed();
    // "Modell A 128*160 px" loses " px", and the text after the last space, "128*160", splits into
    // 128 and 160. Without a space, lastIndexOf gives -1 and the whole text is kept.
    text.remove(QStringLiteral(" px"));
    text = text.mid(text.lastIndexOf(u' ') + 1).trimmed();
    const QStringList parts = text.split(u'*');
    ProfileSize size;
    size.width = sliderValue(parts, 0);
    // The height is only read once a width was taken, which keeps the invariant that a height
    // comes with a width.
    if (size.width)
        size.height = sliderValue(parts, 1);
    return size;
}

} // namespace profiles
