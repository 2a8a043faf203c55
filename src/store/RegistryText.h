#pragma once

// The .reg text form of a registry hive.

#include "RegistryHive.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::registry {

struct ParseError {
    int line = 0;
    QString what;
};

// The hive in a .reg text whose keys all lie below `root` ("HKEY_CURRENT_USER"); nothing,
// with the line and the reason in `error`, when the text cannot be read. Takes time in
// proportion to the text's length and makes no allocation per key or value.
std::optional<Hive> parseStore(const QByteArray &text, const QString &root, ParseError &error);
// Keys that only lead to others are left out: naming a key makes its parents.
QByteArray formatStore(const Hive &hive, const QString &root);

} // namespace platform::registry
