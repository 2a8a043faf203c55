#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Reading the system information tool's place from the settings store, and starting it.

// The text of a value as the about box reads it: the data trimmed to its size and of one
// terminating NUL; REG_SZ as text, REG_DWORD as "&h" and the hexadecimal digits of each
// byte from the last to the first, each without leading zeros; any other type leaves
// `previous` as it was.
QString keyValueText(std::uint32_t type, QByteArray data, const QString &previous);

// Reads one value below KeyRoot\KeyName as text into KeyVal. False, with KeyVal empty,
// when the key or the value cannot be read (values over 1024 bytes included).
bool GetKeyValue(std::uint32_t KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal);

// The system information tool: the program the machine store names, else one of the
// desktop's own tools. Empty when there is none.
QString findSystemInformationTool();
