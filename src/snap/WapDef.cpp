/*
 * Reads and writes wap.def, a short text file whose lines fill fixed slots, and builds the German
 * texts and addresses the upload shows. readWapDefFile bounds the read, then readWapLines puts
 * each non-blank line into the slot of its line number and throws a RuntimeError naming the line
 * for overlong, surplus or non-text content. wapDefText applies the same limits in the other
 * direction before writeWapDefFile stores the result atomically in the user's folder.
 * nextRemoteName and pictureAddress give an uploaded picture its random name and its address.
 */
#include "WapDef.h"

#include "AtomicFile.h"
#include "ProgramFiles.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wap {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString fetchText =
    QStringLiteral("Sie können das Bild innerhalb von 24 Stunden mit Ihrem Handy im WAP* unter ");
const QString downloadText = QStringLiteral("downloaden!");
const QString feesText = QStringLiteral("*Es entstehen WAP-Gebühren Ihres Dienstanbieters!");

} // namespace

const QString askTitle = QStringLiteral("Bild übertragen");
const QString askText = QStringLiteral("Das Bild wird nun in's Internet übertragen.") + crlf +
                        QStringLiteral("Bitte stellen Sie eine Internetverbindung am PC her!");
const QString doneTitle = QStringLiteral("Übertragung beendet");

namespace {

const QString outOfRange = QStringLiteral("Index außerhalb des gültigen Bereichs");

QString fileLabel(const QString &path) {
    // An empty path stands for a file that was not found, so the messages still name wap.def.
    return path.isEmpty() ? QStringLiteral("wap.def") : path;
}

// A text line holds no control characters but the tab; anything else means the file is not
// the text it should be (a picture, an archive saved under the name).
qsizetype firstControlCharacter(const QByteArray &line) {
    for (qsizetype i = 0; i < line.size(); ++i)
        if (uchar(line[i]) < 0x20 && line[i] != '\t')
            return i;
    return -1;
}

} // namespace

WapLines readWapLines(const QByteArray &content, const QString &path) {
    WapLines lines;
    QList<QByteArray> raw = content.split('\n');
    // The final line end closes the last line; it does not open another one.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        // Only one trailing \r is dropped, so CRLF and LF files read alike.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where =
            QStringLiteral("Datei: %1\nZeile %2: ").arg(fileLabel(path)).arg(i + 1);
        // The length is checked in bytes before decoding and also for blank lines, so a very long
        // line of spaces still fails.
        if (line.size() > MaxWapLineBytes)
            throw platform::RuntimeError(
                SubscriptOutOfRange,
                QStringLiteral("Die Datei wap.def ist beschädigt: Zeile %1 ist zu lang.")
                    .arg(i + 1),
                where + QStringLiteral("%1 Bytes, erlaubt sind höchstens %2.")
                            .arg(line.size())
                            .arg(MaxWapLineBytes));
        const QString text = QString::fromUtf8(line);
        // A blank line keeps its index but fills no slot, so file lines map to slots by position:
        // a blank second line leaves slot 1 empty.
        if (text.trimmed().isEmpty())
            continue;
        // A non-blank line beyond the last slot is an error; the message reports a control
        // character, as a sign of a non-text file, when the line holds one, and otherwise reports
        // a line too many.
        if (i >= qsizetype(lines.size())) {
            const qsizetype control = firstControlCharacter(line);
            const QString what =
                control >= 0
                    ? QStringLiteral("Steuerzeichen 0x%1 an Stelle %2 – die Datei ist keine "
                                     "Textdatei.")
                          .arg(uchar(line[control]), 2, 16, QLatin1Char('0'))
                          .arg(control + 1)
                    : QStringLiteral("Die Datei darf höchstens %1 nicht leere Zeilen haben; "
                                     "diese Zeile ist zu viel.")
                          .arg(lines.size());
            throw platform::RuntimeError(SubscriptOutOfRange, outOfRange, where + what);
        }
        lines[std::size_t(i)] = text;
    }
    return lines;
}

WapLines readWapDefFile(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        const QString details =
            path.isEmpty()
                ? QStringLiteral("Die Datei wap.def wurde an keinem dieser Orte gefunden:\n") +
                      platform::programFileCandidates(QStringLiteral("wap.def")).join(u'\n')
                : QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                      .arg(path, file.errorString());
        throw platform::RuntimeError(FileNotFound, QStringLiteral("Datei nicht gefunden"), details);
    }
    // Eleven lines of the longest length with line ends, and room for blank lines after them.
    constexpr qint64 largest = 64 * 1024;
    // Reading one byte past the bound tells an oversized file from one of exactly 64 KiB without
    // reading the whole file.
    const QByteArray content = file.read(largest + 1);
    if (content.size() > largest) {
        // A long line or a twelfth one within the bound is the more telling fault.
        readWapLines(content.left(largest), path);
        throw platform::RuntimeError(
            SubscriptOutOfRange,
            QStringLiteral("Die Datei wap.def ist beschädigt: sie ist zu groß."),
            QStringLiteral("Datei: %1\nMehr als %2 Bytes; eine gültige Datei ist weit kleiner.")
                .arg(path)
                .arg(largest));
    }
    return readWapLines(content, path);
}

QString userWapDefPath() {
    return platform::userProgramFile(QStringLiteral("wap.def"));
}

QByteArray wapDefText(const WapLines &lines) {
    QByteArray text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A slot of only blanks is written as an empty line, so the file keeps one line per slot
        // and the positions survive the next read.
        const QByteArray line = lines[i].trimmed().isEmpty() ? QByteArray() : lines[i].toUtf8();
        const QString where = QStringLiteral("Zeile %1: ").arg(i + 1);
        if (line.size() > MaxWapLineBytes)
            throw platform::RuntimeError(
                InvalidArgument, QStringLiteral("Zeile %1 ist zu lang.").arg(i + 1),
                where + QStringLiteral("%1 Bytes, erlaubt sind höchstens %2.")
                            .arg(line.size())
                            .arg(MaxWapLineBytes));
        if (const qsizetype control = firstControlCharacter(line); control >= 0)
            throw platform::RuntimeError(
                InvalidArgument,
                QStringLiteral("Zeile %1 enthält ein unzulässiges Zeichen.").arg(i + 1),
                where + QStringLiteral("Steuerzeichen 0x%1 an Stelle %2.")
                            .arg(uchar(line[control]), 2, 16, QLatin1Char('0'))
                            .arg(control + 1));
        // Every line, the last one too, ends with CRLF; readWapLines drops the empty piece this
        // leaves at the end.
        text += line + "\r\n";
    }
    return text;
}

void writeWapDefFile(const QString &path, const WapLines &lines) {
    // The text is built and checked before any folder is created, so a bad line throws without
    // touching the disk.
    const QByteArray text = wapDefText(lines);
    QString error;
    if (path.isEmpty())
        error = QStringLiteral("Es gibt keinen Ordner für die Einstellungen: weder "
                               "XDG_CONFIG_HOME noch HOME nennen einen.");
    else if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                    .arg(QFileInfo(path).absolutePath());
    else
        platform::writeFileAtomically(path, text, &error);
    if (!error.isEmpty())
        throw platform::RuntimeError(
            PathAccessError, QStringLiteral("Die Datei wap.def kann nicht gespeichert werden."),
            error);
}

QString nextRemoteName(QRandomGenerator &random) {
    // 26^8 names (about 2.1e11) fit easily in 64 bits. Each draw is written in base 26 with 'a' as
    // zero and the last digit rightmost: draw 27 gives "aaaaaabb".
    constexpr quint64 names = 26ull * 26 * 26 * 26 * 26 * 26 * 26 * 26;
    quint64 draw = random.bounded(names);
    QString name(8, u'a');
    for (int i = 7; i >= 0; --i, draw /= 26)
        name[i] = QChar(u'a' + char16_t(draw % 26));
    return name + QStringLiteral(".jpg");
}

QString pictureAddress(const WapLines &lines, const QString &remoteName) {
    // The remote name is appended directly, so the BaseAddress line must already end with the
    // separator the address needs.
    return lines[BaseAddress] + remoteName;
}

QString servicePage(const WapLines &lines) {
    return lines[BaseAddress] + QStringLiteral("w.htm");
}

QString doneText(const QString &address) {
    return QStringLiteral("Übertragung erfolgreich beendet!") + crlf + fetchText + crlf + address +
           crlf + downloadText + crlf + crlf + feesText + crlf + crlf +
           QStringLiteral("Möchten Sie die Adresse ausdrucken?");
}

QStringList printedLines(const QString &address) {
    // The empty string leaves a blank line between the download line and the fee note on the
    // printout.
    return {fetchText, address, downloadText, QString(), feesText};
}

} // namespace wap
