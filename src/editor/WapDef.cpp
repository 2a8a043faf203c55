/*
 * Reads wap.def into a WapLines array, picks random remote picture names, and composes the German
 * texts of the upload dialogs and the printout. readWapDefFile opens the file and hands its bytes
 * to readWapLines. The picture address and the service page are both built by appending to the
 * BaseAddress line.
 */
#include "WapDef.h"

#include "RuntimeError.h"

#include <QFile>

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

WapLines readWapLines(const QByteArray &content) {
    WapLines lines;
    QList<QByteArray> raw = content.split('\n');
    // The final line end closes the last line; it does not open another one.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    // Line i of the file lands in slot i even when earlier lines were blank. For example,
    // "host\r\n\r\naccount\n" puts "host" in slot 0 and "account" in slot 2, and leaves slot 1
    // empty.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        // A blank line past the end of the array is skipped before the range check, so it never
        // throws.
        if (text.trimmed().isEmpty())
            continue;
        // Only a non-blank line whose number reaches the array's size throws.
        if (i >= qsizetype(lines.size()))
            throw platform::RuntimeError(SubscriptOutOfRange,
                                         QStringLiteral("Index außerhalb des gültigen Bereichs"));
        lines[std::size_t(i)] = text;
    }
    return lines;
}

WapLines readWapDefFile(const QString &path) {
    QFile file(path);
    // An empty path and a file that fails to open are both reported as a missing wap.def.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw platform::RuntimeError(FileNotFound, QStringLiteral("Datei nicht gefunden: wap.def"));
    return readWapLines(file.readAll());
}

QString nextRemoteName(QRandomGenerator &random) {
    // 26^8 names, about 2.1e11, fits easily in quint64.
    constexpr quint64 names = 26ull * 26 * 26 * 26 * 26 * 26 * 26 * 26;
    quint64 draw = random.bounded(names);
    QString name(8, u'a');
    // The draw is written in base 26 from the last letter backwards. For example, 0 gives
    // "aaaaaaaa" and 27 (1·26 + 1) gives "aaaaaabb".
    for (int i = 7; i >= 0; --i, draw /= 26)
        name[i] = QChar(u'a' + char16_t(draw % 26));
    return name + QStringLiteral(".jpg");
}

QString pictureAddress(const WapLines &lines, const QString &remoteName) {
    return lines[BaseAddress] + remoteName;
}

QString servicePage(const WapLines &lines) {
    return lines[BaseAddress] + QStringLiteral("w.htm");
}

QString doneText(const QString &address) {
    // Dialog lines are joined with CRLF. printedLines below repeats the same notice without the
    // question.
    return QStringLiteral("Übertragung erfolgreich beendet!") + crlf + fetchText + crlf + address +
           crlf + downloadText + crlf + crlf + feesText + crlf + crlf +
           QStringLiteral("Möchten Sie die Adresse ausdrucken?");
}

QStringList printedLines(const QString &address) {
    return {fetchText, address, downloadText, QString(), feesText};
}

} // namespace wap
