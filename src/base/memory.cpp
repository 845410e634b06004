#include "base/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace tavix::memory {

namespace {

/// The size of a large page on the systems that the program runs on.
constexpr std::uintptr_t large_page = 2 * 1024 * 1024;

} // namespace

void prefer_large_pages(void* start, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const auto first = (begin + large_page - 1) & ~(large_page - 1);
    const auto last = (begin + size) & ~(large_page - 1);
    if (first < last)
        (void)madvise(static_cast<char*>(start) + (first - begin), last - first, MADV_HUGEPAGE); // only a hint
}

} // namespace tavix::memory
