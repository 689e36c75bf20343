// How the program takes memory from the system and gives it back.
//
// A load fills tens of megabytes with records and lists, and on a virtual
// machine each fresh 4 kB page costs several microseconds (ten where it
// faults, about six where it is mapped ahead in one call): thousands of
// them made a third of a large job's load. A large page of 2 MB costs about
// as much as a dozen small pages where the system has one ready, and no
// more than its 512 small pages where it must be gathered, so the memory a load
// fills in bulk is asked for in large pages: the heap, the record slabs,
// a file's text, a tape's events and the lists set aside from a file's
// size. It is advice only: a system that gives no large pages maps small
// ones as before. (A virtual machine whose host takes back free 2 MB blocks
// after a pause of a few seconds makes the first load after the pause pay
// the host for each large page's small ones again: about a fifth more on a
// large job than back to back, still less than small pages cost. A large
// page the program gives back is taken up again by the next one asked for
// on that processor without that cost: a load gives back what it no longer
// needs before its largest moment, the pour fills.)
#pragma once

#include <cstddef>

// Sets the allocator at once to the thresholds it would reach by itself
// only once a block of 32 MB had been freed: blocks under 32 MB come from
// the heap, and what is freed at its top stays with the program. A load
// lets go of lists of megabytes (a side's record lists, the side files'
// bytes) and makes lists as large again for the next side; returned to the
// system each time, their pages are taken anew. The heap grows in steps of
// 64 MB of address room, asked for in large pages (see
// AdviseHeapLargePages). Call once, at the program's start.
void KeepFreedMemoryForReuse();

// Asks for large pages for the heap as far as it reaches now. The system
// holds the advice for the room it covered: room the heap grows into later
// is asked for by the next call.
void AdviseHeapLargePages();

// Asks for large pages for the whole large pages inside [at, at + bytes).
void AdviseLargePages(void* at, std::size_t bytes);

// `bytes` of fresh zeroed memory starting on a large page's boundary and
// asked for in large pages, no page of it taken until written; null when
// there is no room. Room of 256 kB or more reaches to the next large page's
// boundary, so that its end too is taken in a large page. Given back with
// UnmapRoom, with the same `bytes`.
void* MapLargeRoom(std::size_t bytes);
void UnmapRoom(void* at, std::size_t bytes);

// Maps the whole pages of [at, at + bytes) now, in one call, instead of one
// fault a page as they are first written. Advice only: nothing is written,
// and a system without it maps the pages as they are touched.
void MapPagesNow(void* at, std::size_t bytes);

// Sets aside room for `count` elements of a list about to be filled in
// bulk, asked for in large pages with the heap's new room.
template <class List>
void ReserveInLargePages(List& list, std::size_t count)
{
    list.reserve(count);
    AdviseLargePages(list.data(), list.capacity() * sizeof(typename List::value_type));
    AdviseHeapLargePages();
}

// The pieces in which memory filled element by element is mapped ahead.
constexpr std::size_t kMappedPieceBytes = std::size_t(64) << 10;

// For a list filled element by element into room set aside for it: called
// after each element added, maps the next piece of the room whenever the
// list has filled one, so the room is taken a piece at a time.
template <class List>
void MapRoomAhead(List& list)
{
    constexpr std::size_t kPer = kMappedPieceBytes / sizeof(typename List::value_type);
    const std::size_t size = list.size();
    if (size % kPer == 0 && list.capacity() - size >= kPer)
        MapPagesNow(list.data() + size, kMappedPieceBytes);
}
