#pragma once

// The upload's plain rules (errors are platform::RuntimeError): the wap.def file, the random remote
// name and the texts shown and printed afterwards.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <array>

namespace wap {

// A failure of the upload's own steps, with the runtime's number where it has one.
class UploadError : public std::runtime_error {
public:
    UploadError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), number(number), description(description) {}
    int number;
    QString description;
};

constexpr int SubscriptOutOfRange = 9;
constexpr int FileNotFound = 53;
constexpr int InvalidArgument = 5;
constexpr int PathAccessError = 75;

// The eleven slots of wap.def, numbered from 0 as the lines from 1.
using WapLines = std::array<QString, 11>;
enum WapLine { BaseAddress = 0, Host = 1, Account = 2, Mode = 3 };

// No real line of wap.def comes near it; the report box would freeze over a megabyte.
constexpr qsizetype MaxWapLineBytes = 2048;

// Reads the file's text: every line takes the next slot; a blank line leaves its slot empty;
// any other line is kept as read. A non-blank line after the eleventh throws error 9, a line
// longer than MaxWapLineBytes too; the details name the file (`path`), the line and the fault.
// Lines end with CR LF or LF alone.
WapLines readWapLines(const QByteArray &content, const QString &path = {});
// Reads the file; a missing or unreadable one throws error 53, one over 64 KB error 9.
WapLines readWapDefFile(const QString &path);
// The copy of wap.def in the user's config folder, which the upload reads before any other
// and the settings dialog writes; empty when there is no such folder.
QString userWapDefPath();
// The file's text for `lines`: eleven lines, each ending in CR LF; a slot of blanks only is
// written empty, as reading would take it. Throws error 5 when a slot holds a line end or
// another control character but the tab, or is longer than MaxWapLineBytes.
QByteArray wapDefText(const WapLines &lines);
// Writes wapDefText(lines) atomically, creating the folder; a failure throws error 75 naming
// the file. readWapDefFile() gives the same eleven lines back.
void writeWapDefFile(const QString &path, const WapLines &lines);

// Eight letters a to z, one draw of the generator for the whole name, then ".jpg".
QString nextRemoteName(QRandomGenerator &random = *QRandomGenerator::global());

// Where the phone fetches the picture, and the service page opened after the upload.
QString pictureAddress(const WapLines &lines, const QString &remoteName);
QString servicePage(const WapLines &lines);

// The question before, the report after the upload, and the printed lines.
extern const QString askTitle;
extern const QString askText;
extern const QString doneTitle;
QString doneText(const QString &address);
QStringList printedLines(const QString &address);

} // namespace wap
