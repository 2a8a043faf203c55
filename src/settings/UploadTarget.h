#pragma once

// Where the settings dialog reads and writes the upload target and its password.

#include "WapDef.h"

#include <QString>

namespace upload {

// The wap.def the upload reads; empty when there is none.
QString targetPath();
// Its lines; none when there is no file. Throws platform::RuntimeError for a damaged one.
wap::WapLines readTarget();
// Writes the user's own wap.def atomically (the first place the upload looks); false with a
// German message.
bool writeTarget(const wap::WapLines &lines, QString *error);

QString readPassword();
// In the desktop's keyring when one answers, else in the settings file.
// False with the reason when a keyring is there but did not take it; nothing changed then.
bool writePassword(const QString &password, QString *error);
// Where the password is kept, as the dialog says it under the field.
QString passwordPlaceText();

} // namespace upload
