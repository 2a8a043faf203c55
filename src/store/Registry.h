#pragma once

// A small typed key/value store in the manner of the Windows registry.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/quilma/registry.reg (default ~/.config), and
// HKEY_LOCAL_MACHINE, read-only, in registry.reg under the first folder of $XDG_CONFIG_DIRS
// plus quilma/ (default /etc/xdg/quilma/). Both files are UTF-8 text in the .reg format.
// Values keep their type and exact bytes: a string written without a terminating NUL is
// read back without one. Key paths and value names compare case-insensitively.
//
// Writes take an exclusive lock beside the store, re-read it, change it and replace it
// atomically, so a crash leaves the old or the new store and concurrent writers lose
// nothing. A damaged store counts as empty; it is moved aside (never overwritten) and a
// line on stderr says where it went. A store that cannot be read (a folder, no permission)
// gives the defaults and stays where it is; that and every failed write are told on
// stderr. No function throws; each returns a status.

#include <QString>

#include <cstdint>

namespace platform::registry {

// A key handle; 0 is no key. The two hives are always open.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

// Results, numbered as the Windows error codes of the same meaning.
enum class Status : std::int32_t {
    Success = 0,
    NotFound = 2,          // no such key or value
    AccessDenied = 5,      // a read-only hive, or the file system refused
    InvalidHandle = 6,     // 0, closed or never opened
    WriteFault = 29,       // the store could not be written (or a damaged one not set aside)
    ReadFault = 30,        // the store could not be read
    InvalidParameter = 87, // a null pointer, or a name that cannot be stored
    MoreData = 234,        // the buffer is smaller than the value
};

// Opens an existing key below `parent` (a hive or an open key). `*result` is 0 on failure.
Status openKey(HKEY parent, const QString &subKey, HKEY *result);
// Opens the key, creating it and its missing parents first. HKEY_LOCAL_MACHINE refuses.
Status createKey(HKEY parent, const QString &subKey, HKEY *result);
// Type and bytes of a value. With `data` null only `*type` and `*size` are filled. With a
// buffer `*size` is its capacity on entry and the value's length on return; a buffer too
// small gives MoreData and the needed length. Either of `type` and `size` may be null when
// `data` is null.
Status queryValue(HKEY key, const QString &name, std::uint32_t *type, void *data,
                  std::uint32_t *size);
// Stores `size` bytes as the value `name` (empty: the key's default value) of type `type`;
// more than MaxValueSize bytes or a name above MaxValueName characters are refused.
Status setValue(HKEY key, const QString &name, std::uint32_t type, const void *data,
                std::uint32_t size);
// Removes the value `name` of the key; NotFound when it has none.
Status deleteValue(HKEY key, const QString &name);
// Releases a handle. Closing a hive does nothing.
Status closeKey(HKEY key);

// A store file above this size counts as damaged: no settings file of the program comes
// near it, and reading a huge one would stall the start.
inline constexpr qint64 MaxStoreSize = 4 << 20;
// A line above this length makes a store damaged, and setValue refuses names and values
// that would write one: the longest the program writes is a path.
inline constexpr qsizetype MaxStoreLine = 512 << 10;
inline constexpr std::uint32_t MaxValueSize = 64 << 10;
inline constexpr qsizetype MaxValueName = 16383;

// The folders holding the two stores. Empty restores the XDG default for that hive.
void setStoreFolders(const QString &userFolder, const QString &machineFolder);
// The store file of a hive as it would be used now; empty for anything else.
QString storeFile(HKEY hive);

// How many times a store file has been parsed in this run: once per change of the file.
std::uint64_t storeParses();

// For tests: called at each stage of replacing the user store.
enum class WriteStage { PartWritten, Written, Synced, Renamed };
using WriteHook = void (*)(WriteStage);
void setWriteHook(WriteHook hook);

} // namespace platform::registry
