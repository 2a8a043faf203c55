#pragma once

// The save (and open) dialog as a module: callers set the variables one by one, call
// ShowSave and read the result from the same variables. A dialog that ends without a file
// raises platform::RuntimeError when CancelError is on.

#include <QString>

#include <cstdint>

class QWidget;

namespace CD_File {

constexpr std::int32_t CancelErrorNumber = 32755; // "Cancel was selected."
constexpr std::int32_t BufferErrorNumber = 32756; // "Buffer to small"

inline bool CancelError = false;
inline QString DialogTitle;
// Before the call the text in the file name box; after a successful one the chosen path.
inline QString FileName;
inline QString FileTitle;
// Description and pattern pairs separated by "|", e.g. "JPEG Bild | *.jpg".
inline QString Filter;
inline std::int16_t FilterIndex = 0;
inline std::uint32_t Flags = 0;
inline QString DefaultExt;
inline QString InitDir;
// Longest path (NUL included) the caller takes; below 1 any path is taken.
inline std::int32_t MaxFileSize = 0;
inline QWidget *hWndOwner = nullptr;
inline std::uint32_t APIReturn = 0;
inline std::uint32_t ExtendedError = 0;

void ShowSave();
// mode 1 open, 2 save; any other mode shows nothing.
void ShowFileDialog(std::int16_t mode);

// "a|b" as "a", NUL, "b", ended by two NULs.
QString BuildApiFilter(const QString &text);
// The text before the first two NULs in a row with single NULs as blanks, or, without such
// a pair, the text before the first NUL.
QString TrimAtNull(const QString &text);
// The dialog's file buffer for chosen files: a path alone, or a folder followed by the
// names, each ended by a NUL, and one more NUL.
QString fileBuffer(const QStringList &files);

} // namespace CD_File
