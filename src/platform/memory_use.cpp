// The heap's thresholds, large pages and pages mapped ahead (see
// memory_use.h).
#include "platform/memory_use.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr std::size_t kHeapStep = std::size_t(64) << 20;
// Room of this size or more ends on a large page's boundary too: a large
// page costs about as much as a dozen small ones where the system has one
// ready, so a room that ended in small pages (a whole file's text under
// 2 MB is nothing but its end) would pay more for them than for the large
// page its end is rounded up to.
constexpr std::size_t kWholeLargePagesFrom = std::size_t(256) << 10;

std::uintptr_t RoundUp(std::uintptr_t at, std::uintptr_t to) { return (at + to - 1) / to * to; }
std::uintptr_t RoundDown(std::uintptr_t at, std::uintptr_t to) { return at / to * to; }

std::uintptr_t PageSize()
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return page;
}

// The advice this system knows for large pages and for mapping now; -1
// where it has none, which is then not asked.
#ifdef MADV_HUGEPAGE
constexpr int kLargePagesAdvice = MADV_HUGEPAGE;
#else
constexpr int kLargePagesAdvice = -1;
#endif
#ifdef MADV_POPULATE_WRITE
constexpr int kMapNowAdvice = MADV_POPULATE_WRITE;
#else
constexpr int kMapNowAdvice = -1;
#endif

void Advise(std::uintptr_t start, std::uintptr_t end, int advice)
{
    if (advice >= 0 && start < end)
        ::madvise(reinterpret_cast<void*>(start), end - start, advice);
}

// Where the heap's room asked for in large pages starts; 0 when the heap
// is not the allocator's (under the address sanitizer) or not yet set up.
std::uintptr_t g_HeapFrom = 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#define ORDUNE_HEAP_GAP 1
// The block that spans the heap's room below g_HeapFrom (kept, never freed).
void* volatile g_HeapGap = nullptr;
#endif

// What MapLargeRoom keeps of the address room for `bytes`.
std::size_t RoomBytes(std::size_t bytes)
{
    return bytes >= kWholeLargePagesFrom ? RoundUp(bytes, kLargePage) : RoundUp(bytes, PageSize());
}

}  // namespace

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // The largest values the allocator's own adjustment gives the first
    // two; the top is kept up to twice the step the heap grows by.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, int(2 * kHeapStep));
    mallopt(M_TOP_PAD, int(kHeapStep));
    // The heap takes its first step now, so that the advice covers it
    // before anything is written there.
    g_HeapFrom = RoundUp(std::uintptr_t(::sbrk(0)), kLargePage);
#ifdef ORDUNE_HEAP_GAP
    // The blocks asked for first would fill the heap's free end up to the
    // first large page's boundary in small pages, up to 2 MB of them, a
    // dozen of which cost as much as a large page: a block spanning that
    // room is set aside, never written (so never given pages), and the
    // blocks after it start on the boundary.
    const std::uintptr_t topFrom = std::uintptr_t(::sbrk(0)) - mallinfo2().keepcost;
    constexpr std::uintptr_t kBlockHead = 2 * sizeof(std::size_t);
    if (g_HeapFrom > topFrom + 2 * kBlockHead)
        g_HeapGap = std::malloc(g_HeapFrom - topFrom - kBlockHead);
#endif
    void* volatile step = std::malloc(256 << 10);
    std::free(step);
    AdviseHeapLargePages();
#endif
}

void AdviseHeapLargePages()
{
    if (g_HeapFrom != 0)
        Advise(g_HeapFrom, RoundDown(std::uintptr_t(::sbrk(0)), kLargePage), kLargePagesAdvice);
}

void AdviseLargePages(void* at, std::size_t bytes)
{
    Advise(RoundUp(std::uintptr_t(at), kLargePage), RoundDown(std::uintptr_t(at) + bytes, kLargePage),
           kLargePagesAdvice);
}

void* MapLargeRoom(std::size_t bytes)
{
    // A large page's worth more than asked for, then the ends cut off so
    // that the room starts on a boundary.
    const std::size_t kept = RoomBytes(bytes);
    const std::size_t mapped = kept + kLargePage;
    void* room = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return nullptr;
    const std::uintptr_t from = std::uintptr_t(room);
    const std::uintptr_t start = RoundUp(from, kLargePage);
    const std::uintptr_t end = start + kept;
    if (start > from)
        ::munmap(room, start - from);
    if (from + mapped > end)
        ::munmap(reinterpret_cast<void*>(end), from + mapped - end);
    AdviseLargePages(reinterpret_cast<void*>(start), kept);
    return reinterpret_cast<void*>(start);
}

void UnmapRoom(void* at, std::size_t bytes)
{
    if (at)
        ::munmap(at, RoomBytes(bytes));
}

void MapPagesNow(void* at, std::size_t bytes)
{
    Advise(RoundUp(std::uintptr_t(at), PageSize()), RoundDown(std::uintptr_t(at) + bytes, PageSize()),
           kMapNowAdvice);
}
