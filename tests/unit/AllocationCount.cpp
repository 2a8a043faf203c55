/*
 * Counts calls to malloc, calloc and realloc in one process-wide counter. The counter moves only
 * while at least one AllocationCount lives. Each instance reports the difference from the value it
 * saw when it was made. Under AddressSanitizer the replacement functions are left out, so the
 * counter never moves and available() says false.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstddef>

namespace {

std::atomic<int> counters{0};
std::atomic<std::uint64_t> allocations{0};

} // namespace

#ifndef __SANITIZE_ADDRESS__
namespace {
void counted() {
    // Relaxed order is enough: only the totals are read, not their order against other memory.
    if (counters.load(std::memory_order_relaxed) > 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// glibc's own allocator under its other names: these wrappers take the place of the public
// ones for every library of the process.
extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *old, std::size_t size) noexcept;

void *malloc(std::size_t size) noexcept {
    counted();
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) noexcept {
    counted();
    return __libc_calloc(count, size);
}

void *realloc(void *old, std::size_t size) noexcept {
    counted();
    return __libc_realloc(old, size);
}
}
#endif

AllocationCount::AllocationCount() : m_start(allocations.load()) {
    counters.fetch_add(1);
}

AllocationCount::~AllocationCount() {
    counters.fetch_sub(1);
}

std::uint64_t AllocationCount::count() const {
    return allocations.load() - m_start;
}

bool AllocationCount::available() {
#ifdef __SANITIZE_ADDRESS__
    return false;
#else
    return true;
#endif
}
