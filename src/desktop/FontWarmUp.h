#pragma once

#include <thread>

namespace platform {

// fontconfig reads its configuration when a widget first measures a text, more than 10 ms
// before the first window can be built. Started before the display connection is made, it is
// read on a thread meanwhile. wait() before any widget is made, so that Qt never initialises
// fontconfig at the same time.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp() { wait(); }
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace platform
