#pragma once

// The phone profile file Handy.def: one profile a line, its name followed by the display
// size, e.g. "Modell A 128*160 px". No widgets here: the size dialog and the tests use it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace profiles {

inline const QString ProfileFileName = QStringLiteral("Handy.def");
// Entry 0 of the list: a size set by hand.
inline const QString CustomEntry = QStringLiteral("Benutzerdefiniert");

// The sliders' range; a profile size outside it cannot be taken.
constexpr int MinSide = 1;
constexpr int MaxSide = 250;

// The file's bytes as text: UTF-8 when they are valid UTF-8, else Windows-1252, the code
// page such files are written in on the systems they come from.
QString decodeProfileText(const QByteArray &bytes);

// The profile lines of the text, as read (blanks kept), in order. Lines end at CR, CR LF or
// LF; lines that are empty or blank only are left out.
QStringList profileLines(const QString &text);

// Bounds for a file that only lists phone names and sizes; more is damage or an attack.
constexpr qint64 MaxProfileFileSize = 1 << 20;
constexpr qsizetype MaxProfileLine = 1024;

// The profile lines of a file; nothing when it is missing or unreadable. Only a regular
// file is read (a FIFO or device is refused), and a read that stalls is given up; lines
// above MaxProfileLine are left out. What the user should hear about (a file that exists
// but cannot be read, lines left out) goes into `problem`, in German.
std::optional<QStringList> readProfileFile(const QString &path, QString *problem = nullptr);

// The profile file the program uses: the user's own before the shipped example.
QString profileFilePath();

// The size a profile entry gives, taken the way the dialog applies it: width first, then
// height. A part that is missing, not a 16-bit number or outside MinSide…MaxSide ends the
// parse there, so a profile may give a width alone ("Modell A 176 * 208 px" gives 208).
struct ProfileSize {
    std::optional<int> width;
    std::optional<int> height; // only with a width
    bool complete() const { return width && height; }
};
ProfileSize parseProfileSize(const QString &entry);

} // namespace profiles
