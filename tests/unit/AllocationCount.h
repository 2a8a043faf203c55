#pragma once

#include <cstdint>

// Counts the heap allocations of the whole process (malloc, calloc and realloc; operator new
// and Qt's containers go through them) while one of these lives. Under AddressSanitizer,
// whose allocator takes the place of these functions, nothing is counted: check available().
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

    std::uint64_t count() const;
    static bool available();

private:
    std::uint64_t m_start;
};
