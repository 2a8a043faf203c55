/*
 * Hands out zeroed pixel blocks. Requests below 4 MiB come from calloc; larger ones are anonymous
 * mappings rounded up to whole 2 MiB huge pages, and m_mapped decides whether release unmaps or
 * frees. returnFreeHeap trims the heap's free pages.
 */
#include "PixelMemory.h"

#include <cstdlib>
#include <sys/mman.h>

#include <malloc.h>

namespace platform {

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t MapThreshold = 2 * HugePage;
} // namespace

bool PixelMemory::allocate(std::size_t bytes) {
    release();
    if (bytes < MapThreshold) {
        // A zero-byte request asks for one byte, so it still gets a non-null block and succeeds.
        m_data = static_cast<std::uint8_t *>(std::calloc(bytes ? bytes : 1, 1));
        return m_data != nullptr;
    }
    // Rounds up to whole huge pages: 5 MiB becomes 6 MiB, while exactly 4 MiB stays 4 MiB.
    const std::size_t size = (bytes + HugePage - 1) / HugePage * HugePage;
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    madvise(p, size, MADV_HUGEPAGE); // only advice: without it the block still works
    m_data = static_cast<std::uint8_t *>(p);
    m_mapped = size;
    return true;
}

void PixelMemory::release() {
    if (m_mapped)
        munmap(m_data, m_mapped);
    else
        std::free(m_data);
    m_data = nullptr;
    m_mapped = 0;
}

void returnFreeHeap() {
    malloc_trim(0);
}

} // namespace platform
