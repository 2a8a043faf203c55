/*
 * Hands out numbered handles for keys below the two hives and maps each call onto hive data. Reads
 * go through loadForReading. Changes go through modifyUserStore, whose callback edits the hive and
 * reports whether anything changed. A handle records only its hive and path, so the key is looked
 * up again on every call. The open handles share one mutex-guarded map, and hive handles bypass
 * it. Only HKEY_CURRENT_USER accepts changes.
 */
#include "Registry.h"

#include "RegistryStore.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace platform::registry {
namespace {

// What a handle stands for: the hive, and the backslash-joined path below it, which is empty for
// the hive itself.
struct OpenKey {
    HKEY hive = 0;
    QString path;
};

// Guards the open handles.
std::mutex stateMutex;
std::map<HKEY, OpenKey> openKeys;
// The last number handed out. Allocation continues from it, so a just-closed number is not reused
// at once.
HKEY lastHandle = 0;

std::optional<OpenKey> resolve(HKEY key) {
    // The hives resolve without the lock because they are never in the map.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return OpenKey{key, {}};
    std::lock_guard guard(stateMutex);
    auto found = openKeys.find(key);
    if (found == openKeys.end())
        return std::nullopt;
    return found->second;
}

HKEY allocateHandle(OpenKey key) {
    std::lock_guard guard(stateMutex);
    do {
        // Numbers wrap back to 1 before reaching HKEY_CURRENT_USER, so a handle is never 0 or a
        // hive number, and numbers still in use are skipped.
        lastHandle = lastHandle + 1 >= HKEY_CURRENT_USER ? 1 : lastHandle + 1;
    } while (openKeys.count(lastHandle));
    openKeys.emplace(lastHandle, std::move(key));
    return lastHandle;
}

// The key that `subKey` names below `parent`; `*result` is cleared first.
Status keyBelow(HKEY parent, const QString &subKey, HKEY *result, OpenKey &target) {
    if (!result)
        return Status::InvalidParameter;
    *result = 0;
    auto base = resolve(parent);
    if (!base)
        return Status::InvalidHandle;
    // Example: a parent open at Quilma with subKey Sub\Key gives Quilma\Sub\Key. A part holding a
    // control character gives no path, which returns InvalidParameter.
    auto path = joinPath(base->path, subKey);
    if (!path)
        return Status::InvalidParameter;
    target = {base->hive, *path};
    return Status::Success;
}

} // namespace

Status openKey(HKEY parent, const QString &subKey, HKEY *result) {
    OpenKey target;
    if (Status status = keyBelow(parent, subKey, result, target); status != Status::Success)
        return status;
    // The key must exist in the store as now read. Once the handle is made, later calls look the
    // path up afresh.
    if (findKey(*loadForReading(target.hive), target.path) < 0)
        return Status::NotFound;
    *result = allocateHandle(std::move(target));
    return Status::Success;
}

Status createKey(HKEY parent, const QString &subKey, HKEY *result) {
    OpenKey target;
    if (Status status = keyBelow(parent, subKey, result, target); status != Status::Success)
        return status;
    if (target.hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    // `changed` is true only when ensureKey appended keys, so opening an existing path reports no
    // change.
    Status status = modifyUserStore([&](Hive &hive, bool &changed) {
        const auto before = hive.keys.size();
        ensureKey(hive, target.path);
        changed = hive.keys.size() != before;
        return Status::Success;
    });
    if (status == Status::Success)
        *result = allocateHandle(std::move(target));
    return status;
}

Status queryValue(HKEY key, const QString &name, std::uint32_t *type, void *data,
                  std::uint32_t *size) {
    // A buffer given without its capacity cannot be checked.
    if (data && !size)
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    // The shared pointer keeps this hive alive until the bytes are copied out of it.
    const std::shared_ptr<const Hive> hive = loadForReading(open->hive);
    const int stored = findKey(*hive, open->path);
    const Value *value = stored >= 0 ? findValue(*hive, stored, name) : nullptr;
    if (!value)
        return Status::NotFound;
    const QByteArrayView bytes = valueData(*hive, *value);
    const auto length = std::uint32_t(bytes.size());
    if (type)
        *type = value->type;
    // Example: a 10-byte value with a capacity of 4 gives MoreData, sets *size to 10 and copies
    // nothing; *type is still filled.
    if (data && *size < length) {
        *size = length;
        return Status::MoreData;
    }
    if (data && length > 0) // an empty value may have no bytes at all to copy from
        std::memcpy(data, bytes.data(), length);
    if (size)
        *size = length;
    return Status::Success;
}

Status setValue(HKEY key, const QString &name, std::uint32_t type, const void *data,
                std::uint32_t size) {
    // These checks run before the store is touched, so a refused name or value changes nothing.
    if ((!data && size > 0) || hasControlCharacter(name) || size > MaxValueSize ||
        name.size() > MaxValueName)
        return Status::InvalidParameter;
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    if (open->hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    const QByteArrayView bytes(static_cast<const char *>(data), qsizetype(size));
    return modifyUserStore([&](Hive &hive, bool &changed) {
        const int stored = ensureKey(hive, open->path);
        const Value *old = findValue(hive, stored, name);
        // An equal type with equal bytes leaves `changed` false and the stored value as it was.
        changed = !old || old->type != type || valueData(hive, *old) != bytes;
        if (changed)
            storeValue(hive, stored, name, type, bytes);
        return Status::Success;
    });
}

Status deleteValue(HKEY key, const QString &name) {
    auto open = resolve(key);
    if (!open)
        return Status::InvalidHandle;
    if (open->hive != HKEY_CURRENT_USER)
        return Status::AccessDenied;
    return modifyUserStore([&](Hive &hive, bool &changed) {
        const int stored = findKey(hive, open->path);
        // A missing key or a missing value gives NotFound with nothing changed.
        changed = stored >= 0 && removeValue(hive, stored, name);
        return changed ? Status::Success : Status::NotFound;
    });
}

Status closeKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return Status::Success;
    std::lock_guard guard(stateMutex);
    // Erasing an unknown handle, such as 0 or one already closed, gives InvalidHandle.
    return openKeys.erase(key) ? Status::Success : Status::InvalidHandle;
}

} // namespace platform::registry
