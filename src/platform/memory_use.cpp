// The heap's thresholds (see memory_use.h).
#include "platform/memory_use.h"

#include <malloc.h>

void KeepFreedMemoryForReuse()
{
    // The largest values the allocator's own adjustment gives them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
