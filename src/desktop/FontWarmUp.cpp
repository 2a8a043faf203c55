#include "FontWarmUp.h"

#include <dlfcn.h>

namespace platform {

FontWarmUp::FontWarmUp() {
    // Looked up rather than linked: Qt's GUI library brings fontconfig along where it uses it.
    using Init = int();
    if (auto *init = reinterpret_cast<Init *>(dlsym(RTLD_DEFAULT, "FcInit")))
        m_thread = std::thread(init);
}

void FontWarmUp::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
