#pragma once

// Program-wide state and the settings routines shared by the forms.

#include <QString>

#include <cstdint>

namespace snap {

// Hive handles as the settings routines take them.
constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001;
constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

// The key under HKEY_CURRENT_USER that holds the program's settings.
inline const QString SettingsKey = QStringLiteral("Quilma");

// The value as text; empty when the key or value cannot be read.
QString ReadRegString(std::uint32_t hive, const QString &path, const QString &name);
// The value of an open key as text, or empty text. A 0 key gives empty text.
QString QueryRegValue(std::uint32_t key, const QString &name);
// Stores the text as a string value without a terminating NUL. Failures are silent.
void WriteRegString(std::uint32_t hive, const QString &path, const QString &name,
                    const QString &value);
// Removes the value; nothing happens when there is none. Failures are silent.
void DeleteRegValue(std::uint32_t hive, const QString &path, const QString &name);

// Capture size in screen pixels (default 128 × 128).
inline std::int32_t CaptureWidth = 128;
inline std::int32_t CaptureHeight = 128;

// Outcome of the full-screen selection. Right and bottom are one past the frame.
inline bool RegionConfirmed = false;
inline std::int32_t SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0;
inline std::int32_t SelWidth = 0, SelHeight = 0;
// Set once at start-up; the selection window clears it on its first activation.
inline bool HideOnActivate = false;

// The editor has received a capture.
inline bool EditorShown = false;

// Paint state shared by the editor and its tools.
inline std::uint32_t ColorL = 0x000000; // 0x00BBGGRR
inline std::uint32_t ColorR = 0xFFFFFF;
inline std::uint32_t DrawColor = 0x000000;
inline double PenWidth = 1.0;
inline int FillStyleSetting = 0;

} // namespace snap
