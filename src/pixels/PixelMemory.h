#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A zeroed block of pixel memory, freed with the object. Large blocks come straight from
// the kernel in huge pages where it offers them: first touching a freshly allocated
// full-screen picture in small pages costs more than resampling it.
class PixelMemory {
public:
    PixelMemory() = default;
    ~PixelMemory() { release(); }
    PixelMemory(const PixelMemory &) = delete;
    PixelMemory &operator=(const PixelMemory &) = delete;

    // False when the memory cannot be had; the old block is released either way.
    bool allocate(std::size_t bytes);
    void release();
    std::uint8_t *data() const { return m_data; }

private:
    std::uint8_t *m_data = nullptr;
    std::size_t m_mapped = 0; // non-zero for a block mapped from the kernel
};

// Gives the heap's free pages back to the system, for a program about to wait in the tray:
// the allocator keeps them for the next allocation otherwise.
void returnFreeHeap();

} // namespace platform
