#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes under a temporary name in the target's folder and renames them into
// place, so that a failed write leaves an existing file as it was.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
