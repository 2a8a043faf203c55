/*
 * Finds the module folder once per process and opens modules from it by name, returning the
 * address of a named entry symbol. The folder is the build tree's module folder when the running
 * executable resolves to a path under the build folder, and otherwise a folder relative to the
 * executable's own.
 */
#include "Module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace platform {

namespace {

std::filesystem::path canonical(const std::filesystem::path &path) {
    std::error_code error;
    // With an error code the call does not throw; on failure it returns an empty path, which
    // isInside treats as containing nothing.
    return std::filesystem::canonical(path, error);
}

bool isInside(const std::filesystem::path &path, const std::filesystem::path &folder) {
    if (folder.empty())
        return false;
    // Compares element by element, so /a/build does not contain /a/build2; the path is inside only
    // when every element of folder matched.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

} // namespace

QString moduleFolder() {
    static const QString folder = [] {
        const std::filesystem::path program = canonical("/proc/self/exe");
        if (isInside(program, canonical(QUILMA_BUILD_DIR)))
            return QStringLiteral(QUILMA_BUILD_MODULE_DIR);
        return QString::fromStdString(
            (program.parent_path() / QUILMA_INSTALLED_MODULE_DIR).lexically_normal().string());
    }();
    return folder;
}

void *moduleEntry(const char *name, const char *symbol, QString *error) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const QByteArray path =
        (moduleFolder() + QStringLiteral("/libquilma-%1.so").arg(QLatin1StringView(name)))
            .toLocal8Bit();
    // Never closed: neither GStreamer nor libcurl may be unloaded once initialised.
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void *entry = module ? dlsym(module, symbol) : nullptr;
    if (!entry && error)
        *error = QString::fromLocal8Bit(dlerror());
    return entry;
}

} // namespace platform
