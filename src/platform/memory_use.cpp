// The heap's thresholds and pages mapped ahead (see memory_use.h).
#include "platform/memory_use.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void KeepFreedMemoryForReuse()
{
    // The largest values the allocator's own adjustment gives them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void MapPagesNow(void* at, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (std::uintptr_t(at) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(at) + bytes) / page * page;
    if (start < end)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}
